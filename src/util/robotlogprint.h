#ifndef RUKO_UTIL_ROBOTLOGPRINT_H
#define RUKO_UTIL_ROBOTLOGPRINT_H

#include <atomic>
#include <cstdarg>

#include "ruko_sdk/robot_error.h"

/**
 * The library's single log sink: one formatted line at a time, to a callback or to standard output.
 *
 * The sink itself (callback, minimum level, where diagnostics go) is process-wide and exists before any
 * instance: the application may set it before the first facade. The instance, made by the first facade,
 * is what gates the library's log lines (before it exists they are not written anywhere).
 */
class RobotLogPrint {
 public:
  typedef ::RobotLogPrintCallback LogPrintCallback;
  static constexpr int MAX_BUF = 2048;

  /** Where diagnostic lines go: the streams they name, the log sink, or nowhere. */
  enum class DiagnosticRoute : int { Streams = 0, LogSink = 1, Silent = 2 };

  /** Makes this instance the process's log instance. Prefer createRobotLogPrint(). */
  RobotLogPrint();
  RobotLogPrint(const RobotLogPrint&) = delete;
  RobotLogPrint& operator=(const RobotLogPrint&) = delete;

  /** The process's log instance, or null before the first facade made it. */
  static RobotLogPrint* getRobotLogPrintPtr();

  /** Creates the process's log instance once, even when several threads ask at the same time. */
  static RobotLogPrint* createRobotLogPrint();

  void printTrace(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void vprintTrace(int level, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

  /** A null callback sends lines to standard output again. Process-wide, like setProcessCallback. */
  void registerRobotLogPrintCallback(LogPrintCallback callback, void* arg);

  // ---- The process-wide sink (no instance needed) ----------------------------------------------------

  static void setProcessCallback(LogPrintCallback callback, void* arg);
  /** Lines less severe than `level` (DEBUG < INFO < WARN < ERROR < FATAL) are dropped; false for no level. */
  static bool setMinimumLevel(int level);
  static void setDiagnosticRoute(DiagnosticRoute route);
  /** Whether a line of this level passes the minimum level. */
  static bool passes(int level);
  /**
   * One diagnostic: `text` as it would be written to the stream (its own line end included). By default it
   * goes to standard error (toStdErr) or standard output, flushed; routed to the sink it arrives without its
   * line end at `level`.
   */
  static void writeDiagnostic(bool toStdErr, int level, const char* text);

 private:
  char m_dataBuf[MAX_BUF];

  static std::atomic<RobotLogPrint*> s_robotLogPrintPtr;
};

#endif
