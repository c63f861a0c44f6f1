// The subcommands of the `ruko` program. Each returns the library's code (0 success); main() turns it into
// the exit status by class (exitClass).
#ifndef RUKO_CLI_COMMANDS_H
#define RUKO_CLI_COMMANDS_H

#include <string>
#include <vector>

namespace rukocli {

struct Connection {
  std::string host = "127.0.0.1";
  int port = 8899;
  std::string user = "user";
  std::string password = "password";
  bool json = false;
  int verbose = 0;          // -v: the library's log lines on standard error; -vv: its diagnostics too
  bool checkLimits = true;  // motion commands: joint targets compared with the arm's joint range before sending
};

/** What a command returns when SIGINT or SIGTERM interrupted it (no library code is negative). */
constexpr int kInterruptedCode = -1;

/** Exit status of a library code: 0 success, 2 bad input, then one value per class of code (see --help). */
int exitClass(int code);
/**
 * The exit status of a command's result: kInterruptedStatus (130) for kInterruptedCode, the login-refused status
 * when the login was refused, else exitClass.
 */
int exitStatus(int code);
/** What of the library's output reaches the terminal (standard error): nothing, its log lines, or also its
 * diagnostics. Process-wide; set before the first facade. */
void configureLibraryOutput(int verbose);
/** The help text's table of exit statuses. */
extern const char* const kExitStatusHelp;

int status(const Connection& c);
int startup(const Connection& c, int collisionClass, double payload, bool block);
int shutdown(const Connection& c, bool block);
/** The speed and acceleration of one move: 0 leaves the library's global profile's. Joint moves take rad/s and
 * rad/s^2 (every joint), line moves m/s and m/s^2 (the flange). */
struct MoveLimits {
  double speed = 0;
  double acceleration = 0;
};
int moveJoint(const Connection& c, const std::vector<double>& joints, bool block, const MoveLimits& limits = {});
int moveLine(const Connection& c, const std::vector<double>& pose, bool block, const MoveLimits& limits = {});
/**
 * Runs a pose file as a track (moves to its first point first). format 1: "x y z rx ry rz" lines (mm, degrees);
 * format 10: "x,y,z,w,qx,qy,qz" lines (m, quaternion), checked and converted to format 1 before the run. Each
 * MoveP progress point is printed as it is reached. Unless `acceptFiltered`, a file whose prepared track
 * differs from it (points the jump filter held back, segments too short to run) is refused with its line
 * numbers before anything moves.
 */
int moveTrack(const Connection& c, const std::string& file, int format, bool acceptFiltered);
/** stop, pause or continue. */
int moveControl(const Connection& c, const std::string& what);
int ioList(const Connection& c);
int ioGet(const Connection& c, const std::string& name);
int ioSet(const Connection& c, const std::string& name, double value);
/** Streams events and pushes until Ctrl-C, `count` lines (0: no limit) or `seconds` (0: no limit). */
int events(const Connection& c, int count, double seconds, bool pushes);
/**
 * Forward and inverse kinematics, computed here (no controller), of arm model `model` by name ("ruko_m05"), or
 * of the library's default arm when it is empty. An unknown name is ErrCode_ParamError.
 */
int fk(const Connection& c, const std::vector<double>& joints, const std::string& model);
int ik(const Connection& c, const std::vector<double>& pose, const std::vector<double>& reference,
       const std::string& model);
/**
 * The tool (offset and orientation in the flange frame) from a file of flange poses that touched one point:
 * one "x y z w qx qy qz" line each (metres, quaternion w first; blank lines skipped), at least four. Computed
 * here; no controller. An unreadable file or a malformed line is ErrCode_ParamError.
 */
int calibrateTool(const Connection& c, const std::string& file);
/**
 * The URDF robot description, written to the output as it is (with --json: one object, "urdf" the text): of arm
 * model `model` by name (computed here), or when it is empty of the connected arm, with the model, lengths and
 * calibration its login read and the joint range its controller reports. `tool` is empty or the frame tcp in the
 * flange frame: x,y,z (m), x,y,z,rx,ry,rz (m, rad) or x,y,z,w,qx,qy,qz; another count is ErrCode_ParamError.
 */
int urdf(const Connection& c, const std::string& model, const std::vector<double>& tool);

}  // namespace rukocli

#endif
