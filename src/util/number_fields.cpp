#include "util/number_fields.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace ruko {

namespace {

// atof of the field [begin, end), which is not terminated where it ends. strtod on the line itself gives the
// same value unless it runs past `end`: a field of white space only before a blank separator, or a separator
// that can belong to a number ('.', a digit). Only then is the field copied out.
double fieldValue(const char* begin, const char* end) {
  char* stop = nullptr;
  const double value = std::strtod(begin, &stop);
  if (stop <= end) {
    return value;
  }
  const std::string field(begin, end);
  return std::atof(field.c_str());
}

void store(double value, std::size_t index, double* values, std::size_t capacity) {
  if (index < capacity) {
    values[index] = value;
  }
}

}  // namespace

std::size_t splitNumbers(const char* text, std::size_t length, char separator, double* values,
                         std::size_t capacity) {
  std::size_t count = 0;
  const char* end = text + length;
  const char* field = text;
  while (field != end) {
    const void* hit = std::memchr(field, separator, static_cast<std::size_t>(end - field));
    const char* fieldEnd = hit != nullptr ? static_cast<const char*>(hit) : end;
    store(fieldValue(field, fieldEnd), count++, values, capacity);
    if (fieldEnd == end) {
      break;
    }
    field = fieldEnd + 1;
  }
  return count;
}

std::size_t splitBlankSeparatedNumbers(const char* text, std::size_t length, double* values,
                                       std::size_t capacity) {
  std::size_t count = 0;
  const char* end = text + length;
  const char* p = text;
  for (;;) {
    while (p != end && *p == ' ') ++p;
    if (p == end) {
      return count;
    }
    const char* fieldEnd = p;
    while (fieldEnd != end && *fieldEnd != ' ') ++fieldEnd;
    store(fieldValue(p, fieldEnd), count++, values, capacity);
    p = fieldEnd;
  }
}

}  // namespace ruko
