// Output of the `ruko` program: human tables or JSON, written to the program's own stream (the library's
// diagnostic lines are sent to standard error, so `--json` output stays parseable).
#ifndef RUKO_CLI_OUTPUT_H
#define RUKO_CLI_OUTPUT_H

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace rukocli {

/** JSON text of one value. */
std::string jsonString(const std::string& text);
std::string jsonNumber(double value);  // null for NaN and infinities
std::string jsonNumbers(const std::vector<double>& values);

/** One JSON object or one table of "key  value" rows, built in order. */
class Record {
 public:
  Record& text(const std::string& key, const std::string& value);
  Record& number(const std::string& key, double value);
  Record& numbers(const std::string& key, const std::vector<double>& values);
  Record& flag(const std::string& key, bool value);
  /** A value already in JSON form (an object or array) and its human form. */
  Record& raw(const std::string& key, const std::string& json, const std::string& human);

  std::string json() const;
  std::string table() const;

 private:
  struct Field {
    std::string key;
    std::string json;
    std::string human;
  };
  std::vector<Field> fields_;
};

/** The stream the program's own output goes to (the original standard output). */
std::FILE* out();
/** Sends the library's writes to standard output over to standard error; call before anything else. */
void separateLibraryOutput();
/** Prints a record as JSON (one line) or as a table. */
void print(const Record& record, bool json);
/** Human text of a list of numbers: "0.1000 -0.2618 ...". */
std::string humanNumbers(const std::vector<double>& values);

}  // namespace rukocli

#endif
