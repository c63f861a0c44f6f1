#ifndef RUKO_SIM_CONTROL_CHANNEL_H
#define RUKO_SIM_CONTROL_CHANNEL_H

// The simulator's local control channel: what happens to the arm from outside (a part sensor switching an input,
// a fault, the emergency stop, a power loss), for the shell, `ruko sim ...` and the web view.
//
// A TCP port on 127.0.0.1 only, apart from the controller port. The protocol is text: one command per line
// (words separated by blanks, '\n' or "\r\n" at the end), one reply line per command, "ok" or "ok <details>" or
// "error <reason>". Commands (docs/simulator.md has the table):
//
//   di ADDR 0|1            a board digital input (controller DI 0..29, user DI 30..51)
//   ai ADDR VALUE          a board analog input (0..3)
//   tool-di PIN 0|1        the level of a tool pin (0..3)
//   tool-ai INDEX VALUE    a tool analog input (0..1)
//   event TYPE CODE [TEXT] an event as the arm raises it (a fault that ends moves stops the arm first)
//   estop                  the emergency stop pressed; `estop release` releases it
//   power-loss             the arm's power lost
//   jog JOINT +|- [STEP]   joint 1..6 by STEP radians (default kJogStep, at most 0.2) at a safe speed
//   reset                  the simulator back to its start state
//   state                  one line of the arm's state
//   help                   the list of commands
//
// Threads: one thread serves every connection (at most kMaxClients at once; one more is closed at once). stop()
// and the destructor end it and close every connection.

#include <atomic>
#include <string>
#include <thread>

#include "simulator.h"

namespace ruko {
namespace sim {

class ControlChannel {
 public:
  static constexpr int kMaxClients = 8;
  static constexpr size_t kMaxLine = 4096;  // a longer line is answered with an error and dropped
  // A jog's default step (radians): at Simulator::kJogSpeed it lasts 250 ms, so a jog repeated every 100 ms while a
  // button is held moves the arm on smoothly, and the arm stops within 0.05 rad once the button is let go.
  static constexpr double kJogStep = 0.05;

  explicit ControlChannel(Simulator& simulator);
  ~ControlChannel();
  ControlChannel(const ControlChannel&) = delete;
  ControlChannel& operator=(const ControlChannel&) = delete;

  // Listens on 127.0.0.1:port (0: a free port, see port()). False, with a reason in *error, when it cannot.
  bool start(int port, std::string* error = nullptr);
  void stop();
  int port() const { return m_port; }

  // Carries out one command line and returns its reply line (without the line end).
  static std::string execute(Simulator& simulator, const std::string& line);

 private:
  void serve();

  Simulator& m_simulator;
  int m_listener = -1;
  int m_wake[2] = {-1, -1};  // a pipe: a byte on it wakes the thread to stop
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_thread;
};

}  // namespace sim
}  // namespace ruko

#endif  // RUKO_SIM_CONTROL_CHANNEL_H
