/*
 * Wraps protobuf encoding and decoding for the codec, turning every failure into a false result
 * plus one reported line. encode sizes the message, allocates a new[] buffer that the caller then
 * owns and frees with delete[], and serializes into it. refuse clears the outputs and reports the
 * line; decode reports whenever parse rejects the bytes.
 */
#include "codec/codec_support.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <new>

#include "util/diagnostic.h"
#include "util/log.h"

namespace ruko {
namespace codec {

void reportFailure(const FailureLine& line) {
  switch (line.sink) {
    case Sink::StdErr:
      diagnostic(DiagnosticStream::Err, LL_ERROR, "%s\n", line.text);
      break;
    case Sink::StdOut:
      diagnostic(DiagnosticStream::Out, LL_ERROR, "%s\n", line.text);
      break;
    case Sink::Log:
      logPrint(LL_ERROR, "%s", line.text);
      break;
  }
}

bool encode(const google::protobuf::MessageLite& message, char** data, int* size, const FailureLine& line) {
  if (data == nullptr || size == nullptr || !message.IsInitialized()) {
    return refuse(data, size, line);
  }
  const std::size_t length = message.ByteSizeLong();
  // The size goes back through an int, so a longer body is refused.
  if (length > static_cast<std::size_t>(INT_MAX)) {
    return refuse(data, size, line);
  }
  // The nothrow form makes a failed allocation a refusal rather than an exception.
  char* body = new (std::nothrow) char[length];
  if (body == nullptr) {
    return refuse(data, size, line);
  }
  // ByteSizeLong() has just cached every sub-message's size, so the body is written in one pass.
  uint8_t* end = message.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(body));
  // A write that ends anywhere but at the cached length is refused, and the buffer is freed first.
  if (end != reinterpret_cast<uint8_t*>(body) + length) {
    delete[] body;
    return refuse(data, size, line);
  }
  *data = body;
  *size = static_cast<int>(length);
  return true;
}

// Always returns false, so callers can return its result directly.
bool refuse(char** data, int* size, const FailureLine& line) {
  if (data != nullptr) {
    *data = nullptr;
  }
  if (size != nullptr) {
    *size = 0;
  }
  reportFailure(line);
  return false;
}

bool parse(google::protobuf::MessageLite& message, const char* data, int size) {
  // Null data with size 0 is accepted as an empty message.
  if (size < 0 || (data == nullptr && size > 0)) {
    return false;
  }
  // Gives the parser a non-null pointer for empty input.
  static const char kEmpty = 0;
  return message.ParsePartialFromArray(data != nullptr ? data : &kEmpty, size) && message.IsInitialized();
}

bool decode(google::protobuf::MessageLite& message, const char* data, int size, const FailureLine& line) {
  if (!parse(message, data, size)) {
    reportFailure(line);
    return false;
  }
  return true;
}

}  // namespace codec
}  // namespace ruko
