// ruko: query, start and move an arm from the shell. `ruko --help` lists the subcommands.

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "interrupt.h"
#include "output.h"
#include "sim_control.h"

namespace {

// Bad arguments: the conventional status of a usage error.
constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char** argv) {
  // The output stream first: the signal thread reads it, and starting that thread publishes it.
  rukocli::separateLibraryOutput();
  rukocli::installInterruptHandling();  // before the library starts any thread
  // The defaults here are overwritten by the options below; every subcommand callback reads this
  // one object by reference.
  rukocli::Connection c;

  // The footer appends the exit-status table to --help.
  CLI::App app{"ruko: query, start and move a ruko arm (or ruko-sim) from the shell."};
  app.footer(rukocli::kExitStatusHelp);
  // Exactly one subcommand per run, so only one callback below ever fires and the variables
  // several subcommands share cannot clash.
  app.require_subcommand(1);
  app.fallthrough();  // the connection options may also follow the subcommand
  // A value given on the command line takes precedence over RUKO_HOST, which in turn overrides the
  // default shown in help.
  app.add_option("--host", c.host, "controller address: dotted IPv4 or a host name")
      ->envname("RUKO_HOST")
      ->capture_default_str();
  app.add_option("--port", c.port, "controller port")
      ->envname("RUKO_PORT")
      ->capture_default_str()
      ->check(CLI::Range(1, 65535));
  app.add_option("--user", c.user, "user name")->envname("RUKO_USER")->capture_default_str();
  // No capture_default_str, so the default password is not printed in the help text.
  app.add_option("--password", c.password, "password")->envname("RUKO_PASSWORD");
  app.add_flag("--json", c.json, "machine-readable output: one JSON object per line");
  // On an int, each occurrence adds one: -v gives 1 and -vv or -v -v gives 2.
  app.add_flag("-v,--verbose", c.verbose,
               "the library's log lines on standard error; -vv also its diagnostics (without -v: nothing)");

  // Stays 0 only until the chosen callback stores the library's code. A parse error or --help
  // throws before any callback runs, and is handled in the catch below.
  int code = 0;
  // Callbacks run once every option is parsed, so -v is known before the command makes its facade.
  const auto run = [&code, &c](auto&& command) {
    return [&code, &c, command] {
      rukocli::configureLibraryOutput(c.verbose);
      code = command();
    };
  };

  app.add_subcommand("status",
                     "joint angles (rad), flange pose (m, rad), state and diagnosis of the arm "
                     "(brake_engaged: the brake holds the joints)")
      ->callback(run([&] { return rukocli::status(c); }));

  // Shared option targets: noWait serves startup, shutdown, move joint and move line, which is
  // harmless because only one of them is parsed.
  int collisionClass = 6;
  double payload = 0.0;
  bool noWait = false;
  CLI::App* up = app.add_subcommand("startup", "start the arm up (waits for the verdict; Ctrl-C stops and quits)");
  up->add_option("--collision", collisionClass, "collision class (0 to 31)")
      ->capture_default_str()
      ->check(CLI::Range(0, 31));
  up->add_option("--payload", payload, "tool payload (kg)")->capture_default_str()->check(CLI::Range(0.0, 100.0));
  up->add_flag("--no-wait", noWait, "return once the controller has the request");
  // The flag is inverted into the block argument: with no --no-wait the command waits.
  up->callback(run([&] { return rukocli::startup(c, collisionClass, payload, !noWait); }));
  CLI::App* down = app.add_subcommand("shutdown", "shut the arm down (waits for it; Ctrl-C stops and quits)");
  down->add_flag("--no-wait", noWait, "return once the controller has the request");
  down->callback(run([&] { return rukocli::shutdown(c, !noWait); }));

  CLI::App* move = app.add_subcommand("move",
                                      "move the arm (waits for the arrival unless --no-wait); Ctrl-C or SIGTERM stops "
                                      "the arm and exits 130");
  // move alone does nothing: one of joint, line or track is required.
  move->require_subcommand(1);
  // Shared by move joint, move line, fk and ik; expected(6) makes each of them take exactly six
  // numbers.
  std::vector<double> target;
  CLI::App* joint = move->add_subcommand("joint", "joint move to six joint angles, in radians (not degrees)");
  joint->add_option("J", target, "J1 ... J6")->expected(6)->required();
  joint->add_flag("--no-wait", noWait, "return once the controller has the move");
  bool noLimitCheck = false;
  const char* const noLimitCheckHelp = "send joint targets outside the arm's joint range (the controller decides)";
  joint->add_flag("--no-limit-check", noLimitCheck, noLimitCheckHelp);
  rukocli::MoveLimits limits;
  // Accepts text only when strtod consumed at least one character, nothing follows, and the value
  // is finite and above zero. "0.5" passes; "0", "-1", "1.5x", "" and "1e400" (which overflows to
  // infinity) fail. NaN fails the comparison with 0. An empty string signals success.
  const CLI::Validator kPositive(
      [](std::string& text) {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        return end != text.c_str() && *end == '\0' && value > 0 && std::isfinite(value)
                   ? std::string()
                   : "must be a positive number, not " + text;
      },
      "POSITIVE");
  // Left unset, speed stays 0, meaning the global profile's; the validator forbids passing 0
  // explicitly. The upper bounds in the help text are not checked here.
  joint
      ->add_option("--speed", limits.speed,
                   "every joint's speed, rad/s (at most 8.7268; default: the global profile's)")
      ->check(kPositive);
  joint->add_option("--acceleration", limits.acceleration, "every joint's acceleration, rad/s^2 (at most 167.55)")
      ->check(kPositive);
  joint->callback(run([&] {
    // Set inside the callback so only the move that actually runs sees the flag; --no-limit-check
    // is registered separately on joint, line and track but writes the same variable.
    c.checkLimits = !noLimitCheck;
    return rukocli::moveJoint(c, target, !noWait, limits);
  }));
  CLI::App* line = move->add_subcommand(
      "line", "straight move of the flange to a pose: metres and radians (track files take mm and degrees)");
  line->add_option("POSE", target, "X Y Z (m) RX RY RZ (rad)")->expected(6)->required();
  line->add_flag("--no-wait", noWait, "return once the controller has the move");
  line->add_flag("--no-limit-check", noLimitCheck, noLimitCheckHelp);
  line->add_option("--speed", limits.speed, "the flange's speed, m/s (at most 5.01; default: the global profile's)")
      ->check(kPositive);
  line->add_option("--acceleration", limits.acceleration, "the flange's acceleration, m/s^2 (at most 80.01)")
      ->check(kPositive);
  line->callback(run([&] {
    c.checkLimits = !noLimitCheck;
    return rukocli::moveLine(c, target, !noWait, limits);
  }));
  std::string trackFile;
  // IsMember below rejects any format other than 1 or 10 at parse time, so moveTrack only ever
  // sees those two.
  int trackFormat = 1;
  CLI::App* track = move->add_subcommand(
      "track",
      "run a file of tool poses as a track, printing each point reached.\n"
      "Format 1: \"x y z rx ry rz\" per line, space-separated, millimetres and degrees (roll-pitch-yaw).\n"
      "Format 10: \"x,y,z,w,qx,qy,qz\" per line, comma-separated, metres and a w-first unit quaternion.\n"
      "A field that is not a number fails its line. The jump filter holds back any coordinate that steps more "
      "than 5 mm, or angle that steps more than 15 degrees, from the previous point (a file of coarse steps may "
      "never leave its first point); segments of fewer than five points are skipped.");
  track->add_option("FILE", trackFile, "one pose per line")->required();
  track
      ->add_option("--format", trackFormat,
                   "1: \"x y z rx ry rz\" (mm, degrees, space-separated); 10: \"x,y,z,w,qx,qy,qz\" (m, quaternion)")
      ->capture_default_str()
      ->check(CLI::IsMember({1, 10}));
  bool acceptFiltered = false;
  track->add_flag("--accept-filtered", acceptFiltered,
                  "run the track even when the jump filter held points back or short segments would be skipped");
  track->add_flag("--no-limit-check", noLimitCheck, noLimitCheckHelp);
  track->callback(run([&] {
    c.checkLimits = !noLimitCheck;
    return rukocli::moveTrack(c, trackFile, trackFormat, acceptFiltered);
  }));

  // Registers stop, pause and continue as top-level subcommands. The name is copied into each
  // callback because `what` and `command` go out of scope when the iteration ends.
  for (const char* what : {"stop", "pause", "continue"}) {
    const std::string command = what;
    app.add_subcommand(command, command + " the current move (from another shell or after --no-wait)")
        ->callback(run([&c, command] { return rukocli::moveControl(c, command); }));
  }

  CLI::App* io = app.add_subcommand("io", "board and tool inputs and outputs by name");
  io->require_subcommand(1);
  std::string ioName;
  double ioValue = 0.0;
  io->add_subcommand("list", "every input and output with its value")->callback(run([&] {
    return rukocli::ioList(c);
  }));
  CLI::App* ioGet = io->add_subcommand("get", "one input or output");
  ioGet->add_option("NAME", ioName, "e.g. SI00, U_DO_00, VO0, T_DI/O_00, T_AI_00")->required();
  ioGet->callback(run([&] { return rukocli::ioGet(c, ioName); }));
  CLI::App* ioSet = io->add_subcommand("set", "switch or set an output");
  ioSet->add_option("NAME", ioName, "an output, e.g. U_DO_00, VO0, T_DI/O_00")->required();
  ioSet->add_option("VALUE", ioValue, "1/0 for digital outputs, the value for analog ones")->required();
  ioSet->callback(run([&] { return rukocli::ioSet(c, ioName, ioValue); }));

  // Zero for either means no limit; NonNegativeNumber rejects negative values at parse time.
  int count = 0;
  double seconds = 0.0;
  bool noPushes = false;
  CLI::App* events = app.add_subcommand(
      "events", "stream robot events and real-time pushes until Ctrl-C (exit 0) or a lost link (exit 3)");
  events->add_option("--count", count, "stop after this many lines")->check(CLI::NonNegativeNumber);
  events->add_option("--seconds", seconds, "stop after this long")->check(CLI::NonNegativeNumber);
  events->add_flag("--no-pushes", noPushes, "events only: no joint status, waypoint or end speed");
  events->callback(run([&] { return rukocli::events(c, count, seconds, !noPushes); }));

  // Stays empty unless --ref is given, in which case it holds exactly six numbers. model is shared
  // by fk, ik and urdf.
  std::vector<double> reference;
  std::string model;
  const char* const modelHelp =
      "arm model name, e.g. ruko_m05 (default: the arm answering at --host/--port, else ruko-sim's default model)";
  CLI::App* fk = app.add_subcommand("fk", "flange pose (metres, radians) of six joint angles (computed here)");
  fk->add_option("Q", target, "Q1 ... Q6 (rad)")->expected(6)->required();
  fk->add_option("--model", model, modelHelp);
  fk->callback(run([&] { return rukocli::fk(c, target, model); }));
  CLI::App* ik =
      app.add_subcommand("ik", "joint angles (radians) of a flange pose in metres and radians (computed here)");
  ik->add_option("POSE", target, "X Y Z (m) RX RY RZ (rad)")->expected(6)->required();
  ik->add_option("--ref", reference,
                 "reference joint angles (rad): the nearest solution is chosen (default: the connected arm's joints, "
                 "else zeros)")
      ->expected(6);
  ik->add_option("--model", model, modelHelp);
  ik->callback(run([&] { return rukocli::ik(c, target, reference, model); }));

  std::string poseFile;
  CLI::App* calibrate = app.add_subcommand(
      "calibrate-tool", "tool offset and orientation from flange poses that touched one point (computed here)");
  calibrate->add_option("FILE", poseFile, "one flange pose per line: x y z (m) w qx qy qz, at least 4 lines")
      ->required();
  calibrate->callback(run([&] { return rukocli::calibrateTool(c, poseFile); }));

  std::vector<double> tool;
  CLI::App* urdf = app.add_subcommand(
      "urdf", "URDF robot description of an arm model (computed here) or of the connected arm, to standard output");
  urdf->add_option("--model", model,
                   "arm model name, e.g. ruko_m05 (default: the connected arm, calibration included)");
  urdf->add_option("--tool", tool,
                   "adds the frame tcp in the flange frame: x,y,z (m), x,y,z,rx,ry,rz (m, rad) or x,y,z,w,qx,qy,qz "
                   "(a negative first number: --tool=-0.1,0,0.2)")
      ->delimiter(',');
  urdf->callback(run([&] { return rukocli::urdf(c, model, tool); }));

  std::vector<std::string> simWords;
  // Zero means no --control-port and no RUKO_SIM_CONTROL_PORT; the callback then uses --port + 1,
  // so the default port 8899 gives 8900.
  int controlPort = 0;
  CLI::App* sim = app.add_subcommand(
      "sim", "drive a running ruko-sim from outside through its control channel: inputs, faults, emergency stop");
  sim->add_option("COMMAND", simWords,
                  "di ADDR 0|1 | ai ADDR VALUE | tool-di PIN 0|1 | tool-ai INDEX VALUE | event TYPE CODE [TEXT] | "
                  "estop [release] | power-loss | jog JOINT +|- [STEP] | reset | state | help")
      ->required();
  sim->add_option("--control-port", controlPort,
                  "the control channel's port on 127.0.0.1 (default: --port + 1, as ruko-sim opens it)")
      ->envname("RUKO_SIM_CONTROL_PORT")
      ->check(CLI::Range(1, 65535));
  sim->callback(run([&] { return rukocli::simControl(controlPort != 0 ? controlPort : c.port + 1, simWords); }));

  // CLI11 reports --help as a ParseError too, which is why a zero status is possible here.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream help;
    std::ostringstream error;
    // app.exit writes help text into `help` and error messages into `error`. The help goes to the
    // program's own stream and the error to standard error, so --json output is never mixed with
    // usage messages.
    const int status = app.exit(e, help, error);
    std::fputs(help.str().c_str(), rukocli::out());
    std::fflush(rukocli::out());
    std::fputs(error.str().c_str(), stderr);
    // A request for help exits 0. Every other parse failure exits 2, whatever code CLI11 itself
    // chose.
    return status == 0 ? 0 : kUsageError;
  }
  // code holds what the one callback returned, or kInterruptedCode, mapped here to the process
  // exit status.
  return rukocli::exitStatus(code);
}
