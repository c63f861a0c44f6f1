#include "util/robotlogprint.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

std::atomic<RobotLogPrint*> RobotLogPrint::s_robotLogPrintPtr{nullptr};

namespace {

// The process-wide sink. Never destroyed: library threads may still log while statics are destroyed.
struct Sink {
  std::mutex mutex;  // serialises formatting and output; held while the callback runs
  RobotLogPrint::LogPrintCallback callback = nullptr;
  void* arg = nullptr;
  std::atomic<int> minimumRank{INT_MIN};  // nothing filtered
  std::atomic<int> diagnosticRoute{static_cast<int>(RobotLogPrint::DiagnosticRoute::Streams)};
};

Sink& sink() {
  static Sink* const instance = new Sink();
  return *instance;
}

// Set while this thread runs the application's log callback: the sink's mutex is held then, so a line the
// callback logs through us would deadlock. Such lines go straight to standard output.
thread_local bool t_inLogCallback = false;

// Severity order of the levels, whose numbers put INFO below DEBUG. Unknown levels are never filtered.
int severityRank(int level) {
  switch (level) {
    case ruko_robot_namespace::LL_DEBUG:
      return 0;
    case ruko_robot_namespace::LL_INFO:
      return 1;
    case ruko_robot_namespace::LL_WARN:
      return 2;
    case ruko_robot_namespace::LL_ERROR:
      return 3;
    case ruko_robot_namespace::LL_FATAL:
      return 4;
    default:
      return INT_MAX;
  }
}

void writeLine(std::FILE* stream, const char* text) {
  std::fprintf(stream, "%s\n", text);
  std::fflush(stream);
}

// With the sink's mutex held: the callback or standard output.
void emitLocked(Sink& s, int level, const char* text) {
  if (s.callback != nullptr) {
    t_inLogCallback = true;
    s.callback(static_cast<ruko_robot_namespace::LOG_LEVEL>(level), text, s.arg);
    t_inLogCallback = false;
  } else {
    writeLine(stdout, text);
  }
}

}  // namespace

RobotLogPrint::RobotLogPrint() : m_dataBuf{} {
  s_robotLogPrintPtr.store(this, std::memory_order_release);
}

RobotLogPrint* RobotLogPrint::getRobotLogPrintPtr() {
  return s_robotLogPrintPtr.load(std::memory_order_acquire);
}

RobotLogPrint* RobotLogPrint::createRobotLogPrint() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (s_robotLogPrintPtr.load(std::memory_order_acquire) == nullptr) {
      // Lives until the process ends: threads of any facade may still log while statics are destroyed.
      new RobotLogPrint();
    }
  });
  return getRobotLogPrintPtr();
}

void RobotLogPrint::printTrace(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintTrace(level, format, args);
  va_end(args);
}

void RobotLogPrint::vprintTrace(int level, const char* format, va_list args) {
  if (format == nullptr || !passes(level)) {
    return;
  }
  if (t_inLogCallback) {
    char line[MAX_BUF];
    std::vsnprintf(line, sizeof line, format, args);
    writeLine(stdout, line);
    return;
  }
  Sink& s = sink();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::memset(m_dataBuf, 0, sizeof m_dataBuf);
  std::vsnprintf(m_dataBuf, sizeof m_dataBuf, format, args);
  emitLocked(s, level, m_dataBuf);
}

void RobotLogPrint::registerRobotLogPrintCallback(LogPrintCallback callback, void* arg) {
  setProcessCallback(callback, arg);
}

void RobotLogPrint::setProcessCallback(LogPrintCallback callback, void* arg) {
  Sink& s = sink();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.callback = callback;
  s.arg = arg;
}

bool RobotLogPrint::setMinimumLevel(int level) {
  const int rank = severityRank(level);
  if (rank == INT_MAX) {
    return false;
  }
  sink().minimumRank.store(rank);
  return true;
}

void RobotLogPrint::setDiagnosticRoute(DiagnosticRoute route) {
  sink().diagnosticRoute.store(static_cast<int>(route));
}

bool RobotLogPrint::passes(int level) {
  return severityRank(level) >= sink().minimumRank.load(std::memory_order_relaxed);
}

void RobotLogPrint::writeDiagnostic(bool toStdErr, int level, const char* text) {
  if (text == nullptr || !passes(level)) {
    return;
  }
  Sink& s = sink();
  const auto route = static_cast<DiagnosticRoute>(s.diagnosticRoute.load());
  if (route == DiagnosticRoute::Silent) {
    return;
  }
  if (route == DiagnosticRoute::Streams) {
    std::FILE* stream = toStdErr ? stderr : stdout;
    std::fputs(text, stream);
    std::fflush(stream);
    return;
  }
  // As a log line: one line, without the line end the stream needed.
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  if (t_inLogCallback) {
    writeLine(stdout, line.c_str());
    return;
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  emitLocked(s, level, line.c_str());
}
