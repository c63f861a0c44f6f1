#include "track/track_line_reader.h"

namespace ruko {
namespace track {

bool TrackLineReader::open(const char* path) {
  if (m_file == nullptr && path != nullptr) {
    m_file = std::fopen(path, "r");
  }
  return m_file != nullptr;
}

TrackLineReader::~TrackLineReader() {
  if (m_file != nullptr) {
    std::fclose(m_file);
  }
}

TrackLineReader::Status TrackLineReader::next() {
  if (m_file == nullptr || m_failed) {
    return Status::End;
  }
  std::size_t length = 0;
  int c = 0;
  bool any = false;
  // The FILE is this object's alone, so the unlocked read is safe and keeps the per-character cost low.
  while ((c = getc_unlocked(m_file)) != EOF) {
    any = true;
    if (c == '\n') {
      break;
    }
    if (length == kMaxLineLength) {
      m_failed = true;
      ++m_lineIndex;
      m_length = 0;
      m_line[0] = '\0';
      return Status::TooLong;
    }
    m_line[length++] = static_cast<char>(c);
  }
  if (c == EOF && std::ferror(m_file) != 0) {
    m_failed = true;
    return Status::ReadError;
  }
  if (!any) {
    return Status::End;
  }
  m_line[length] = '\0';
  m_length = length;
  ++m_lineIndex;
  return Status::Line;
}

}  // namespace track
}  // namespace ruko
