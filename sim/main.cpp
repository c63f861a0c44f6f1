// ruko-sim: the simulated robot controller as a program. Flags are listed by --help.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "control_channel.h"
#include "simulator.h"
#include "text_numbers.h"
#ifdef RUKO_SIM_HTTP
#include "web_view.h"
#endif

namespace {

// The text is a printf format whose single %s receives Simulator::modelList() when --help is
// handled in main, so any literal percent sign added to it must be written as %%.
const char kUsage[] =
    "Usage: ruko-sim [flags]\n"
    "A simulated robot controller: serves the controller protocol over TCP until Ctrl-C or SIGTERM.\n"
    "\n"
    "  --host ADDR          dotted IPv4 address to listen on (default 127.0.0.1)\n"
    "  --port N             TCP port (default 8899; 0 picks a free one, printed at start)\n"
    "  --model M            arm model by name or value (default 3); one of:\n"
    "                       %s\n"
    "  --version TEXT       version text reported for type 124 (default 4.10.1)\n"
    "  --user NAME          with --password: only these credentials log in (default: any)\n"
    "  --password TEXT\n"
    "  --push-hz HZ         rate of joint-status, joint-angle and end-speed pushes (default 50)\n"
    "  --time-scale F       factor on every simulated duration: lifecycle steps 100 ms x F,\n"
    "                       moves 500 ms x F (default 1; 0.1 is ten times faster)\n"
    "  --joints J1,...,J6   initial joint angles in radians (default all 0)\n"
    "  --movep-range MIN1,...,MIN6,MAX1,...,MAX6\n"
    "                       MoveP joint range reported for type 149, radians (default +-3.0369)\n"
    "  --ready              the arm starts powered, brakes released and started, as after a start-up\n"
    "                       (default: powered off, brakes engaged, not started; moves are refused\n"
    "                       until a start-up)\n"
    "  --power-off          the default (kept for scripts that pass it)\n"
    "  --no-arm             report no real arm attached (type 37)\n"
    "  --joint-range-enabled\n"
    "                       report the joint range of motion (119) as enabled, so that a login\n"
    "                       installs it for inverse kinematics\n"
    "  --control PORT       the local control channel (inputs, faults, emergency stop, power loss; see\n"
    "                       `ruko sim --help`) on 127.0.0.1:PORT (default: the controller port + 1, or a\n"
    "                       free one with --port 0, printed at start)\n"
    "  --no-control         no control channel\n"
    "  --http PORT          serve the live web view on this port (0 picks a free one, printed at start);\n"
    "                       by default it only observes the arm; it never shows the password\n"
    "  --http-control       the web view's controls: emergency stop, inputs, events and faults, reset,\n"
    "                       joint jog (the control channel's commands, from the page; default off)\n"
    "  --http-host ADDR     address of the web view (default 127.0.0.1)\n"
    "Fault injection (TYPE is a command type; each flag may be repeated):\n"
    "  --delay TYPE=MS      answer TYPE this many milliseconds late\n"
    "  --no-reply TYPE      never answer TYPE\n"
    "  --error TYPE=CODE    answer TYPE with this result code (the request changes nothing)\n"
    "  --event-first TYPE   send the completion events of TYPE before its reply\n"
    "  --event TYPE:CODE:MS[:TEXT]\n"
    "                       send this event to each client MS milliseconds after its login\n"
    "  --help               this text\n";

using ruko::sim::parseDouble;
using ruko::sim::parseInt;

// A maxParts of 0 splits at every separator; otherwise splitting stops after maxParts - 1
// separators and the last part keeps the rest, separators included. For example,
// split("5:1:200:a:b", ':', 4) gives "5", "1", "200" and "a:b". The result always has at least one
// part: empty text gives one empty string, and adjacent separators give empty parts.
std::vector<std::string> split(const std::string& text, char separator, size_t maxParts = 0) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == separator && (maxParts == 0 || parts.size() + 1 < maxParts)) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The part after the last separator is pushed unconditionally, which is why "7=" gives "7" and
  // "", and why "" gives one empty part.
  parts.push_back(part);
  return parts;
}

// TYPE=VALUE
bool typeAndValue(const std::string& text, int* type, int* value) {
  // The split has no limit, so "22=5=1" gives three parts and is refused rather than read as type
  // 22 with value "5=1".
  const std::vector<std::string> parts = split(text, '=');
  return parts.size() == 2 && parseInt(parts[0], type) && parseInt(parts[1], value);
}

#ifdef RUKO_SIM_HTTP
// The page's files: web/ beside the program when it is there (a copied tree), else the installed
// <prefix>/share/ruko-sim/web, else the build tree's copy.
std::string pageRoot(const char* argv0) {
  // argv0 is used only when /proc/self/exe cannot be read. In that case the directory comes from
  // how the program was invoked, and a bare name with no slash gives ".".
  std::string self = argv0;
  char resolved[4096];
  // readlink neither terminates nor reports truncation; the length it returns is passed to assign,
  // so no terminator is needed.
  const ssize_t length = readlink("/proc/self/exe", resolved, sizeof(resolved) - 1);
  if (length > 0) self.assign(resolved, static_cast<size_t>(length));
  const size_t slash = self.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : self.substr(0, slash);
  // The copy beside the program is tried before the installed share directory, and a candidate
  // counts only if its index.html is readable by this process.
  for (const std::string& candidate : {dir + "/web", dir + "/../share/ruko-sim/web"}) {
    if (access((candidate + "/index.html").c_str(), R_OK) == 0) return candidate;
  }
  // The build tree's path is returned without checking that it exists.
  return ruko::sim::WebView::builtRoot();
}
#endif

// This returns exit status 2 for bad flags, which is distinct from the 1 that main returns when a
// server fails to start.
int usageError(const std::string& message) {
  std::cerr << "ruko-sim: " << message << "\n(see ruko-sim --help)\n";
  return 2;
}

// Every flag the loop below reads; anything else is refused before its value is looked for.
bool isKnownFlag(const std::string& flag) {
  // Checking the name first means a mistyped flag at the end of the command line is reported as
  // unknown rather than as "needs a value". Any flag listed here must also have a branch in main's
  // loop, or it falls to the final else and is refused.
  static const char* const kFlags[] = {"--host",
                                       "--port",
                                       "--model",
                                       "--version",
                                       "--user",
                                       "--password",
                                       "--push-hz",
                                       "--time-scale",
                                       "--joints",
                                       "--movep-range",
                                       "--http",
                                       "--control",
                                       "--no-control",
                                       "--http-control",
                                       "--http-host",
                                       "--power-off",
                                       "--ready",
                                       "--no-arm",
                                       "--joint-range-enabled",
                                       "--delay",
                                       "--no-reply",
                                       "--error",
                                       "--event-first",
                                       "--event"};
  for (const char* known : kFlags) {
    if (flag == known) return true;
  }
  return false;
}

}  // namespace

// Flags fill Options and a few local settings. Then the stop signals are blocked, the simulator
// starts, and the optional control channel and web view start. main waits for SIGINT or SIGTERM
// and then stops the parts in the reverse order.
int main(int argc, char** argv) {
  ruko::sim::Options options;
  options.port = 8899;
  // --http accepts only 0 to 65535, so any value of 0 or more means a web view was requested.
  int httpPort = -1;     // no web view
  // The -2 default is resolved after the simulator starts, because it depends on the controller
  // port.
  int controlPort = -2;  // -2: the default, -1: none
  std::string httpHost = "127.0.0.1";
  bool httpControl = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // --help ends parsing where it stands: flags before it have already been validated ("--port x
    // --help" fails on the port), and flags after it are never looked at.
    if (flag == "--help" || flag == "-h") {
      std::printf(kUsage, ruko::sim::Simulator::modelList().c_str());
      return 0;
    }
    // Every known flag not named here consumes the next argument, even one that begins with "--".
    // For example, "--host --ready" sets the host to "--ready".
    const bool takesValue = flag != "--power-off" && flag != "--ready" && flag != "--no-arm" &&
                            flag != "--joint-range-enabled" && flag != "--no-control" && flag != "--http-control";
    if (!isKnownFlag(flag)) return usageError("unknown flag " + flag);
    if (takesValue && i + 1 >= argc) return usageError(flag + " needs a value");
    const std::string value = takesValue ? argv[++i] : "";
    // type and number are scratch values for the fault-injection flags and are reset for each
    // flag.
    int type = 0;
    int number = 0;
    if (flag == "--host") {
      options.host = value;
    } else if (flag == "--port") {
      // Port 0 asks the system for a free port; the port actually bound is printed after start,
      // from simulator.port().
      if (!parseInt(value, &options.port) || options.port < 0 || options.port > 65535) return usageError("bad port");
    } else if (flag == "--model") {
      if (!ruko::sim::Simulator::findModel(value, &options.model)) return usageError("no analytic model " + value);
    } else if (flag == "--version") {
      options.version = value;
    } else if (flag == "--user") {
      options.user = value;
    } else if (flag == "--password") {
      options.password = value;
    } else if (flag == "--push-hz") {
      // The rate must lie in (0, 10000].
      if (!parseDouble(value, &options.pushHz) || options.pushHz <= 0 || options.pushHz > 10000) {
        return usageError("bad push rate");
      }
    } else if (flag == "--time-scale") {
      // A scale of 0 is accepted and makes every simulated duration zero, while 1000 is the
      // largest allowed.
      if (!parseDouble(value, &options.timeScale) || options.timeScale < 0 || options.timeScale > 1000) {
        return usageError("bad time scale");
      }
    } else if (flag == "--joints") {
      // Exactly six comma-separated angles are required, so "0,0,0,0,0" (five) is refused with its
      // own message.
      const std::vector<std::string> parts = split(value, ',');
      if (parts.size() != 6) return usageError("--joints needs six values");
      for (size_t j = 0; j < 6; ++j) {
        if (!parseDouble(parts[j], &options.joints[j])) return usageError("bad joint angle " + parts[j]);
      }
    } else if (flag == "--movep-range") {
      const std::vector<std::string> parts = split(value, ',');
      // Per the help text, the twelve values are six minima followed by six maxima.
      if (parts.size() != 12) return usageError("--movep-range needs twelve values");
      for (size_t j = 0; j < 12; ++j) {
        if (!parseDouble(parts[j], &options.movePJointRange[j])) return usageError("bad joint limit " + parts[j]);
      }
    } else if (flag == "--http") {
      if (!parseInt(value, &httpPort) || httpPort < 0 || httpPort > 65535) return usageError("bad --http port");
    } else if (flag == "--control") {
      // --control and --no-control both write controlPort, so whichever comes last wins.
      if (!parseInt(value, &controlPort) || controlPort < 0 || controlPort > 65535)
        return usageError("bad --control port");
    } else if (flag == "--no-control") {
      controlPort = -1;
    } else if (flag == "--http-control") {
      httpControl = true;
    } else if (flag == "--http-host") {
      if (value.empty()) return usageError("bad --http-host");
      httpHost = value;
    } else if (flag == "--power-off") {
      // --power-off and --ready both write options.ready, so the later flag decides.
      options.ready = false;
    } else if (flag == "--ready") {
      options.ready = true;
    } else if (flag == "--no-arm") {
      options.armAttached = false;
    } else if (flag == "--joint-range-enabled") {
      options.jointRangeEnabled = true;
    } else if (flag == "--delay") {
      // The delay must not be negative, and the type is not range-checked. Repeating --delay for
      // one type overwrites the earlier delay, while different fault kinds given for the same type
      // accumulate in its single faults entry.
      if (!typeAndValue(value, &type, &number) || number < 0) return usageError("bad --delay " + value);
      options.faults[type].delay = std::chrono::milliseconds(number);
    } else if (flag == "--no-reply") {
      if (!parseInt(value, &type)) return usageError("bad --no-reply " + value);
      options.faults[type].noReply = true;
    } else if (flag == "--error") {
      if (!typeAndValue(value, &type, &number)) return usageError("bad --error " + value);
      // Any integer is taken as the code, including 0.
      options.faults[type].errorCode = number;
    } else if (flag == "--event-first") {
      if (!parseInt(value, &type)) return usageError("bad --event-first " + value);
      options.faults[type].eventBeforeReply = true;
    } else if (flag == "--event") {
      // Splitting into at most four parts lets TEXT contain colons: "2:1:500:a:b" gives text
      // "a:b". Three parts mean an empty text.
      const std::vector<std::string> parts = split(value, ':', 4);
      ruko::sim::TimedEvent event;
      int after = 0;
      // Type and code may be any integers; only the delay is required to be non-negative.
      if (parts.size() < 3 || !parseInt(parts[0], &event.type) || !parseInt(parts[1], &event.code) ||
          !parseInt(parts[2], &after) || after < 0) {
        return usageError("bad --event " + value);
      }
      event.afterLogin = std::chrono::milliseconds(after);
      event.text = parts.size() == 4 ? parts[3] : "";
      options.loginEvents.push_back(event);
    } else {
      return usageError("unknown flag " + flag);
    }
  }

  // This is checked after the loop, so --http-control may come before or after --http.
  if (httpControl && httpPort < 0) return usageError("--http-control needs --http PORT");
#ifndef RUKO_SIM_HTTP
  // Without the web view compiled in, --http is refused instead of silently ignored.
  if (httpPort >= 0) return usageError("--http: this build has no web view (cpp-httplib or three.js was missing)");
#endif

  // Block the stop signals before the server's thread starts, so it inherits the mask and only sigwait()
  // below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // The simulator copies nothing back: its listening port is read later through simulator.port(),
  // not from options.port.
  ruko::sim::Simulator simulator(options);
  std::string error;
  if (!simulator.start(&error)) {
    std::cerr << "ruko-sim: " << error << "\n";
    return 1;
  }
  std::cout << "ruko-sim listening on " << options.host << ":" << simulator.port() << std::endl;
  ruko::sim::ControlChannel control(simulator);
  // The default control port is the controller port + 1, so 8899 gives 8900. When the controller
  // port is 0 or 65535 there is no usable next port, so 0 asks for a free one.
  if (controlPort == -2) controlPort = options.port == 0 || options.port == 65535 ? 0 : options.port + 1;
  if (controlPort >= 0) {
    // If the control channel fails to start, the already running simulator is stopped before main
    // returns 1.
    if (!control.start(controlPort, &error)) {
      std::cerr << "ruko-sim: " << error << "\n";
      simulator.stop();
      return 1;
    }
    std::cout << "ruko-sim control channel on 127.0.0.1:" << control.port() << std::endl;
  }
#ifdef RUKO_SIM_HTTP
  std::unique_ptr<ruko::sim::WebView> web;
  if (httpPort >= 0) {
    ruko::sim::WebOptions webOptions;
    webOptions.host = httpHost;
    webOptions.port = httpPort;
    // pageRoot resolves the page directory once, at start, from the executable's location.
    webOptions.root = pageRoot(argv[0]);
    webOptions.controls = httpControl;
    // web is declared after simulator and control, so on any return it is destroyed before them.
    web.reset(new ruko::sim::WebView(simulator, webOptions));
    if (!web->start(&error)) {
      std::cerr << "ruko-sim: " << error << "\n";
      simulator.stop();
      return 1;
    }
    std::cout << "ruko-sim web view on http://" << httpHost << ":" << web->port() << "/"
              << (httpControl ? " (controls on)" : "") << std::endl;
  }
#endif

  // sigwait returns 0 once a blocked SIGINT or SIGTERM is pending; the loop only repeats on a
  // nonzero (failed) return.
  int signal = 0;
  while (sigwait(&stopSignals, &signal) != 0) {
  }
#ifdef RUKO_SIM_HTTP
  // Shutdown runs in the reverse order of start: the web view, then the control channel, and the
  // simulator last, so neither front end outlives the simulator it drives.
  if (web) web->stop();
#endif
  control.stop();
  simulator.stop();
  std::cout << "ruko-sim stopped" << std::endl;
  return 0;
}
