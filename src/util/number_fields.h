#ifndef RUKO_UTIL_NUMBER_FIELDS_H
#define RUKO_UTIL_NUMBER_FIELDS_H

#include <cstddef>

// Numbers of one text line, split at a separator and converted as atof does (leading white space skipped,
// conversion stops at the first character that cannot belong to a number, a field without a number gives
// 0). Nothing is allocated: track files are read at many thousand lines per second. The text must be followed
// by a NUL character (as std::string's and the track line reader's buffers are): conversion never reads past it.

namespace ruko {

// Splits at every occurrence of `separator` as std::getline would: a separator at the very end opens no
// field and an empty text has none. Returns the number of fields; the first `capacity` values are stored.
std::size_t splitNumbers(const char* text, std::size_t length, char separator, double* values, std::size_t capacity);

// The fields of the text after trimming and collapsing every run of ' ' into one (only ' ' is a blank), split
// at ' ': the runs of other characters. Returns their number; the first `capacity` values are stored.
std::size_t splitBlankSeparatedNumbers(const char* text, std::size_t length, double* values, std::size_t capacity);

// True when every field is a whole number as strtod reads it, white space around it aside: a field with no
// digits ("abc", "", "-") or with trailing text ("12x") is not. The fields are those of splitNumbers, or those
// of splitBlankSeparatedNumbers when `separator` is ' '. The split functions themselves read such fields as
// atof does; a reader that must not move on a misread value checks the line with this first.
bool allFieldsAreNumbers(const char* text, std::size_t length, char separator);

}  // namespace ruko

#endif  // RUKO_UTIL_NUMBER_FIELDS_H
