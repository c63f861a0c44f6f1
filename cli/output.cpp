/*
 * Builds each result as an ordered list of fields that hold both a JSON form and a human form,
 * then prints one or the other on the program's own stream. A Record is filled through text,
 * number, numbers and flag, which all funnel into raw; json() and table() render the same fields
 * in insertion order. separateLibraryOutput must run before anything writes: it moves the original
 * standard output to a private stream and points descriptor 1 at standard error. The JSON helpers
 * escape strings and write non-finite numbers as null.
 */
#include "output.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace rukocli {

namespace {

// Stays stdout until separateLibraryOutput succeeds; if dup or fdopen fails, the program's output
// and the library's share standard output.
std::FILE* g_out = stdout;

// snprintf truncates at 63 characters. The formats used here ("%.17g", "%.6f", "%g") stay well
// inside that for ordinary magnitudes.
std::string formatted(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

std::string jsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\t') {
      json += "\\t";
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// Seventeen significant digits let any double read back to the same value, e.g. 0.1 prints as
// 0.10000000000000001.
std::string jsonNumber(double value) {
  return std::isfinite(value) ? formatted("%.17g", value) : "null";
}

std::string jsonNumbers(const std::vector<double>& values) {
  std::string json = "[";
  for (std::size_t i = 0; i < values.size(); ++i) json += (i ? "," : "") + jsonNumber(values[i]);
  return json + "]";
}

// Fixed six decimals, space-separated: {0.1, -0.2618} gives "0.100000 -0.261800". An empty vector
// gives an empty string.
std::string humanNumbers(const std::vector<double>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) text += (i ? " " : "") + formatted("%.6f", values[i]);
  return text;
}

Record& Record::text(const std::string& key, const std::string& value) {
  return raw(key, jsonString(value), value);
}

// The human form uses %g, six significant digits, so 3.14159265 shows as 3.14159 while the JSON
// keeps every digit.
Record& Record::number(const std::string& key, double value) {
  return raw(key, jsonNumber(value), formatted("%g", value));
}

Record& Record::numbers(const std::string& key, const std::vector<double>& values) {
  return raw(key, jsonNumbers(values), humanNumbers(values));
}

Record& Record::flag(const std::string& key, bool value) {
  return raw(key, value ? "true" : "false", value ? "yes" : "no");
}

Record& Record::raw(const std::string& key, const std::string& json, const std::string& human) {
  fields_.push_back({key, json, human});
  return *this;
}

std::string Record::json() const {
  std::string text = "{";
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    text += (i ? "," : "") + jsonString(fields_[i].key) + ":" + fields_[i].json;
  }
  return text + "}";
}

// Values line up two spaces after the longest key: keys "a" and "state" give width 5, so "a" is
// followed by 5 + 2 - 1 = 6 spaces. Each row ends in a newline.
std::string Record::table() const {
  std::size_t width = 0;
  for (const Field& f : fields_) width = f.key.size() > width ? f.key.size() : width;
  std::string text;
  for (const Field& f : fields_) text += f.key + std::string(width + 2 - f.key.size(), ' ') + f.human + "\n";
  return text;
}

std::FILE* out() {
  return g_out;
}

// Flushing first sends bytes still buffered for stdout to the real standard output before
// descriptor 1 is redirected. After dup2, anything written through stdout or descriptor 1 lands on
// standard error, while g_out keeps the duplicate of the original.
void separateLibraryOutput() {
  std::fflush(stdout);
  const int own = dup(STDOUT_FILENO);
  if (own < 0) return;
  std::FILE* stream = fdopen(own, "w");
  if (stream == nullptr) {
    close(own);
    return;
  }
  g_out = stream;
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

// The flush after each record makes every JSON line reach a pipe as soon as it is printed, not
// when the buffer fills.
void print(const Record& record, bool json) {
  const std::string text = json ? record.json() + "\n" : record.table();
  std::fputs(text.c_str(), g_out);
  std::fflush(g_out);
}

}  // namespace rukocli
