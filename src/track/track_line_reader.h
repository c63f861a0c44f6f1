#ifndef RUKO_TRACK_TRACK_LINE_READER_H
#define RUKO_TRACK_TRACK_LINE_READER_H

#include <cstddef>
#include <cstdio>

namespace ruko {
namespace track {

// Reads a text file line by line (up to '\n', which is dropped) into one fixed buffer: a file of any length
// costs no allocation per line, and a line too long for the buffer is reported instead of being cut into
// pieces that would each parse as a line of their own. A file that ends without '\n' has its last line read
// all the same; a file that ends with '\n' has no empty line after it. Not shared between threads.
class TrackLineReader {
 public:
  // The longest line accepted, in bytes without the '\n'.
  static constexpr std::size_t kMaxLineLength = 4095;

  enum class Status { Line, End, TooLong, ReadError };

  TrackLineReader() { m_line[0] = '\0'; }
  ~TrackLineReader();
  TrackLineReader(const TrackLineReader&) = delete;
  TrackLineReader& operator=(const TrackLineReader&) = delete;

  // Opens the file for reading (once per reader); false when it cannot be opened.
  bool open(const char* path);
  bool isOpen() const { return m_file != nullptr; }
  // The next line into text()/length(); its 1-based number in lineIndex(). After TooLong or ReadError
  // nothing more is read.
  Status next();
  // NUL-terminated; a NUL inside the line ends the text as far as number conversion is concerned.
  const char* text() const { return m_line; }
  std::size_t length() const { return m_length; }
  int lineIndex() const { return m_lineIndex; }

 private:
  std::FILE* m_file = nullptr;
  bool m_failed = false;
  int m_lineIndex = 0;
  std::size_t m_length = 0;
  char m_line[kMaxLineLength + 1];
};

}  // namespace track
}  // namespace ruko

#endif  // RUKO_TRACK_TRACK_LINE_READER_H
