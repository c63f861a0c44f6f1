#ifndef RUKO_SIM_TEXT_NUMBERS_H
#define RUKO_SIM_TEXT_NUMBERS_H

// Numbers typed by a person (ruko-sim's flags, the control channel's commands): the whole text or nothing.

#include <cerrno>
#include <cstdlib>
#include <string>

namespace ruko {
namespace sim {

// A decimal int; false for empty text, trailing characters or a value beyond int.
inline bool parseInt(const std::string& text, int* out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < -2147483647L || value > 2147483647L) return false;
  *out = static_cast<int>(value);
  return true;
}

// A double; false for empty text, trailing characters, overflow or NaN.
inline bool parseDouble(const std::string& text, double* out) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0 || !(value == value)) return false;
  *out = value;
  return true;
}

}  // namespace sim
}  // namespace ruko

#endif  // RUKO_SIM_TEXT_NUMBERS_H
