// The process-wide sink and the diagnostic writer: defaults, routing, silencing and the level filter.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "ruko_sdk/logging.h"
#include "ruko_sdk/serviceinterface.h"
#include "util/diagnostic.h"
#include "util/log.h"
#include "util/robotlogprint.h"

using namespace ruko_robot_namespace;
using ruko::DiagnosticOutput;
using ruko::DiagnosticStream;

namespace {

// Holds each line a callback received as a (level, text) pair. The callback locks the mutex before
// appending.
struct Seen {
  std::mutex mutex;
  std::vector<std::pair<int, std::string>> lines;
};

// Matches the log callback signature, where `arg` is the Seen given at registration. The level is
// stored as an int so the expected vectors can be written with the LL_ constants.
void collect(LOG_LEVEL level, const char* text, void* arg) {
  auto* seen = static_cast<Seen*>(arg);
  std::lock_guard<std::mutex> lock(seen->mutex);
  seen->lines.emplace_back(static_cast<int>(level), text);
}

// Every test starts from the defaults and leaves them behind.
class LogOutput : public ::testing::Test {
 protected:
  // Each test builds the log printer first. The destructor then puts back no callback, the DEBUG
  // minimum and stream output, so no setting leaks into the next test.
  LogOutput() { RobotLogPrint::createRobotLogPrint(); }
  ~LogOutput() override {
    ruko::setLogCallback(nullptr, nullptr);
    ruko::setLogLevel(LL_DEBUG);
    ruko::setDiagnosticOutput(DiagnosticOutput::Streams);
  }
  Seen seen;
};

TEST_F(LogOutput, DiagnosticsByDefaultGoToTheirStreamWithTheirExactText) {
  ruko::setLogCallback(collect, &seen);  // a log callback alone leaves diagnostics where they were
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ruko::diagnostic(DiagnosticStream::Out, LL_DEBUG, "toolEndPosition:%g %g %g\n", 1.5, -2.0, 0.25);
  ruko::diagnostic(DiagnosticStream::Err, LL_ERROR, "%s\n", "ERROR: resolveResponse_commonFormat Parse fail.");
  ruko::diagnostic(DiagnosticStream::Out, LL_DEBUG, "The point are at line \n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: resolveResponse_commonFormat Parse fail.\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "toolEndPosition:1.5 -2 0.25\nThe point are at line \n");
  // Diagnostics are not routed to the callback unless the output is switched to LogSink.
  EXPECT_TRUE(seen.lines.empty());
}

TEST_F(LogOutput, DiagnosticsRoutedToTheSinkArriveAsOneLineAtTheirLevel) {
  ruko::setLogCallback(collect, &seen);
  ASSERT_EQ(ruko::setDiagnosticOutput(DiagnosticOutput::LogSink), ErrnoSucc);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ruko::diagnostic(DiagnosticStream::Out, LL_DEBUG, "rootServiceRobotMoveControl called.cmd:%d\n", 2);
  ruko::diagnostic(DiagnosticStream::Err, LL_ERROR, "%s\n", "ERROR: Parse fail.");
  ruko::diagnostic(DiagnosticStream::Out, LL_DEBUG, "The point are at line \n");
  ruko::logPrint(LL_WARN, "sdk log: a log line");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The trailing newline is stripped from each diagnostic, but other whitespace stays: "The point
  // are at line \n" arrives with its final space. The logPrint line follows the three diagnostics
  // in call order.
  const std::vector<std::pair<int, std::string>> expected = {{LL_DEBUG, "rootServiceRobotMoveControl called.cmd:2"},
                                                             {LL_ERROR, "ERROR: Parse fail."},
                                                             {LL_DEBUG, "The point are at line "},
                                                             {LL_WARN, "sdk log: a log line"}};
  EXPECT_EQ(seen.lines, expected);
}

TEST_F(LogOutput, DiagnosticsRoutedToASinkWithoutCallbackAreLogLinesOnStandardOutput) {
  ruko::setDiagnosticOutput(DiagnosticOutput::LogSink);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ruko::diagnostic(DiagnosticStream::Err, LL_ERROR, "%s\n", "ERROR: Parse fail.");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // With no callback registered, a routed diagnostic becomes a log line on stdout with a newline,
  // even when it was written to the Err stream.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Parse fail.\n");
}

TEST_F(LogOutput, SilentDropsDiagnosticsOnly) {
  ruko::setLogCallback(collect, &seen);
  ruko::setDiagnosticOutput(DiagnosticOutput::Silent);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ruko::diagnostic(DiagnosticStream::Out, LL_ERROR, "StringToPositionAndRpy failed.\n");
  ruko::diagnostic(DiagnosticStream::Err, LL_ERROR, "to stderr\n");
  // Silent affects only diagnostics; logPrint still reaches the callback, so exactly one line is
  // seen.
  ruko::logPrint(LL_INFO, "sdk log: still logged");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(seen.lines.size(), 1u);
  EXPECT_EQ(seen.lines[0].second, "sdk log: still logged");
}

TEST_F(LogOutput, MinimumLevelFollowsSeverityNotTheEnumerationsNumbers) {
  ruko::setLogCallback(collect, &seen);
  ruko::setDiagnosticOutput(DiagnosticOutput::LogSink);
  const struct {
    LOG_LEVEL minimum;
    std::vector<int> kept;  // of DEBUG, INFO, WARN, ERROR, FATAL
  } cases[] = {
      {LL_DEBUG, {LL_DEBUG, LL_INFO, LL_WARN, LL_ERROR, LL_FATAL}},
      {LL_INFO, {LL_INFO, LL_WARN, LL_ERROR, LL_FATAL}},  // INFO is 0, DEBUG 1: DEBUG is the one dropped
      {LL_WARN, {LL_WARN, LL_ERROR, LL_FATAL}},
      {LL_ERROR, {LL_ERROR, LL_FATAL}},
      {LL_FATAL, {LL_FATAL}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minimum);
    ASSERT_EQ(ruko::setLogLevel(c.minimum), ErrnoSucc);
    seen.lines.clear();
    for (LOG_LEVEL level : {LL_DEBUG, LL_INFO, LL_WARN, LL_ERROR, LL_FATAL}) {
      ruko::logPrint(level, "log");
      ruko::diagnostic(DiagnosticStream::Out, level, "diagnostic\n");
    }
    std::vector<int> kept;
    // Each level logs once and writes one diagnostic, so kept lines come in adjacent pairs. Each
    // pair must carry one level, and the first of each pair gives the kept level.
    for (std::size_t i = 0; i < seen.lines.size(); i += 2) {
      EXPECT_EQ(seen.lines[i].first, seen.lines[i + 1].first);  // both roads filtered alike
      kept.push_back(seen.lines[i].first);
    }
    EXPECT_EQ(kept, c.kept);
  }
}

TEST_F(LogOutput, RefusedSettingsChangeNothing) {
  ruko::setLogCallback(collect, &seen);
  // Level 7 and output 9 are both refused. The checks below show nothing changed: a DEBUG log
  // still passes the filter, and the diagnostic still goes to stdout rather than the callback.
  EXPECT_EQ(ruko::setLogLevel(static_cast<LOG_LEVEL>(7)), ErrCode_ParamError);
  EXPECT_EQ(ruko::setDiagnosticOutput(static_cast<DiagnosticOutput>(9)), ErrCode_ParamError);
  testing::internal::CaptureStdout();
  ruko::logPrint(LL_DEBUG, "still passes");
  ruko::diagnostic(DiagnosticStream::Out, LL_DEBUG, "still on stdout\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "still on stdout\n");
  ASSERT_EQ(seen.lines.size(), 1u);
}

// The facade's registration replaces the process-wide callback: "first" reaches seen and "second"
// reaches other. Clearing it sends "third" to stdout, and neither collector gets it.
TEST_F(LogOutput, TheFacadesRegistrationAndTheProcessWideSettingAreOneSink) {
  ServiceInterface robot;
  Seen other;
  ruko::setLogCallback(collect, &seen);
  ruko::logPrint(LL_INFO, "first");
  robot.robotServiceRegisterLogPrintCallback(collect, &other);
  ruko::logPrint(LL_INFO, "second");
  ruko::setLogCallback(nullptr, nullptr);
  testing::internal::CaptureStdout();
  ruko::logPrint(LL_INFO, "third");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "third\n");
  ASSERT_EQ(seen.lines.size(), 1u);
  ASSERT_EQ(other.lines.size(), 1u);
  EXPECT_EQ(other.lines[0].second, "second");
}

// Builds and destroys one facade with the callback registered and checks that nothing it logged is
// at ERROR or FATAL level.
TEST_F(LogOutput, ConstructingAFacadeWritesNoFailure) {
  ruko::setLogCallback(collect, &seen);
  { ServiceInterface robot; }
  for (const auto& line : seen.lines) {
    EXPECT_NE(line.first, LL_ERROR) << line.second;
    EXPECT_NE(line.first, LL_FATAL) << line.second;
  }
}

}  // namespace
