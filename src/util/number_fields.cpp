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

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The field [begin, end) holds one number and nothing else but white space. strtod also reads "inf" and
// "nan": they pass here, and the readers' finiteness checks refuse them with their own line.
bool isNumberField(const char* begin, const char* end) {
  while (begin != end && isBlank(*begin)) ++begin;
  while (end != begin && isBlank(*(end - 1))) --end;
  if (begin == end) {
    return false;
  }
  const std::string field(begin, end);
  char* stop = nullptr;
  static_cast<void>(std::strtod(field.c_str(), &stop));
  return stop == field.c_str() + field.size();
}

// Calls visit(begin, end) for each field until it returns false. With `blankRuns` the fields are the runs of
// characters other than ' '; otherwise the text is split at every `separator` as std::getline would.
template <typename Visit>
void forEachField(const char* text, std::size_t length, char separator, bool blankRuns, Visit visit) {
  const char* end = text + length;
  const char* field = text;
  if (blankRuns) {
    for (;;) {
      while (field != end && *field == ' ') ++field;
      if (field == end) {
        return;
      }
      const char* fieldEnd = field;
      while (fieldEnd != end && *fieldEnd != ' ') ++fieldEnd;
      if (!visit(field, fieldEnd)) {
        return;
      }
      field = fieldEnd;
    }
  }
  while (field != end) {
    const void* hit = std::memchr(field, separator, static_cast<std::size_t>(end - field));
    const char* fieldEnd = hit != nullptr ? static_cast<const char*>(hit) : end;
    if (!visit(field, fieldEnd) || fieldEnd == end) {
      return;
    }
    field = fieldEnd + 1;
  }
}

}  // namespace

bool allFieldsAreNumbers(const char* text, std::size_t length, char separator) {
  bool numbers = true;
  forEachField(text, length, separator, separator == ' ', [&numbers](const char* begin, const char* end) {
    numbers = isNumberField(begin, end);
    return numbers;
  });
  return numbers;
}

std::size_t splitNumbers(const char* text, std::size_t length, char separator, double* values, std::size_t capacity) {
  std::size_t count = 0;
  forEachField(text, length, separator, false, [&](const char* begin, const char* end) {
    store(fieldValue(begin, end), count++, values, capacity);
    return true;
  });
  return count;
}

std::size_t splitBlankSeparatedNumbers(const char* text, std::size_t length, double* values, std::size_t capacity) {
  std::size_t count = 0;
  forEachField(text, length, ' ', true, [&](const char* begin, const char* end) {
    store(fieldValue(begin, end), count++, values, capacity);
    return true;
  });
  return count;
}

}  // namespace ruko
