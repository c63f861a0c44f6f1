// The simulator's control channel, driven as a shell or `ruko sim` drives it (text lines over a local socket),
// with the library on the controller port seeing what it changes: an input a program waits for, a fault that ends
// its move, the emergency stop, a power loss.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <future>
#include <string>

#include "control_channel.h"
#include "fake_controller.h"
#include "move_bodies.h"
#include "sim_session.h"

namespace {

using namespace ruko_robot_namespace;
using namespace std::chrono_literals;
using ruko::test::waitFor;

// One connection to the channel: a line out, its reply line back.
class LineClient {
 public:
  // The connect result is only checked with EXPECT_GE, so a failed connection still produces a
  // client, and its asks then fail.
  explicit LineClient(int port) : m_fd(ruko::test::connectLoopback(port, 5000)) { EXPECT_GE(m_fd, 0); }
  ~LineClient() { close(m_fd); }

  // Sends one line, then reads until a complete line is buffered. Bytes after the first newline
  // stay in m_pending for the next ask, so replies arriving together are not lost. A closed or
  // failing socket yields "(no reply)", which matches no expected reply.
  std::string ask(const std::string& line) {
    const std::string out = line + "\n";
    // MSG_NOSIGNAL makes a closed peer fail the send instead of raising SIGPIPE and ending the
    // test process.
    EXPECT_EQ(send(m_fd, out.data(), out.size(), MSG_NOSIGNAL), static_cast<ssize_t>(out.size()));
    size_t end = 0;
    while ((end = m_pending.find('\n')) == std::string::npos) {
      char buffer[256];
      const ssize_t n = recv(m_fd, buffer, sizeof(buffer), 0);
      if (n <= 0) return "(no reply)";
      m_pending.append(buffer, static_cast<size_t>(n));
    }
    const std::string reply = m_pending.substr(0, end);
    // Removes the newline along with the reply.
    m_pending.erase(0, end + 1);
    return reply;
  }

 private:
  int m_fd = -1;
  std::string m_pending;
};

class ControlChannelOnSimulator : public ruko::test::SimSession {
 protected:
  ControlChannelOnSimulator() : SimSession(ruko::test::simMotionTiming()) {}

  // Order matters: the simulator must be started and logged in before the channel is built on it,
  // and the channel started before its port() is read for the client.
  void SetUp() override {
    ruko::sim::Options options = ruko::test::simOptions(1.0);  // a move takes 500 ms: time to act during it
    options.joints = {0.0, -0.3, 1.2, 0.5, 1.2, 0.0};
    options.lifecycleStep = 10ms;  // a start-up well within the shortened lifecycle wait
    ASSERT_NO_FATAL_FAILURE(startAndLogin(options));
    channel.reset(new ruko::sim::ControlChannel(*sim));
    std::string error;
    ASSERT_TRUE(channel->start(0, &error)) << error;
    client.reset(new LineClient(channel->port()));
  }

  // Runs a blocking joint move on another thread, so the test can act through the channel while
  // the library waits. The future yields the library's return code.
  std::future<int> blockingMove(double joint1) {
    return std::async(std::launch::async, [this, joint1] {
      double joints[6] = {joint1, -0.3, 1.2, 0.5, 1.2, 0.0};
      return robot->robotServiceJointMove(joints, true);
    });
  }

  std::unique_ptr<ruko::sim::ControlChannel> channel;
  std::unique_ptr<LineClient> client;
};

TEST_F(ControlChannelOnSimulator, AnInputSetFromOutsideIsWhatTheLibraryReads) {
  double value = -1;
  ASSERT_EQ(robot->robotServiceGetBoardIOStatus(RobotBoardUserDI, "U_DI_00", value), 0);
  EXPECT_EQ(value, 0.0);
  // Numeric index 36 names U_DI_00, and the library then reads 1 under that name. The analog and
  // tool settings below are checked on sim->io() directly.
  EXPECT_EQ(client->ask("di 36 1"), "ok");  // U_DI_00, the part sensor
  ASSERT_EQ(robot->robotServiceGetBoardIOStatus(RobotBoardUserDI, "U_DI_00", value), 0);
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(client->ask("ai 2 1.25"), "ok");
  EXPECT_FLOAT_EQ(sim->io().boardAI[2], 1.25f);
  EXPECT_EQ(client->ask("tool-ai 1 3.5"), "ok");
  EXPECT_FLOAT_EQ(sim->io().toolAI[1], 3.5f);
  EXPECT_EQ(client->ask("tool-di 2 on"), "ok");
  EXPECT_EQ(sim->io().toolPinLevel[2], 1u);
}

// A user input set by its name is the input the library reads under that name.
TEST_F(ControlChannelOnSimulator, AUserInputSetByNameIsTheOneTheLibraryReadsByThatName) {
  // The channel accepts "u_di_17" in lower case, while the library is asked with the upper-case
  // name. Each input is set to 1 and back to 0, so a 1 left over from an earlier name cannot pass
  // the check.
  for (const std::string name : {"U_DI_00", "U_DI_07", "U_DI_10", "u_di_17"}) {
    SCOPED_TRACE(name);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    double value = -1;
    EXPECT_EQ(client->ask("di " + name + " 1"), "ok");
    ASSERT_EQ(robot->robotServiceGetBoardIOStatus(RobotBoardUserDI, upper, value), 0);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(client->ask("di " + name + " 0"), "ok");
    ASSERT_EQ(robot->robotServiceGetBoardIOStatus(RobotBoardUserDI, upper, value), 0);
    EXPECT_EQ(value, 0.0);
  }
  EXPECT_EQ(client->ask("ai VI2 0.5"), "ok");
  EXPECT_FLOAT_EQ(sim->io().boardAI[2], 0.5f);
  EXPECT_EQ(client->ask("tool-di T_DI/O_01 1"), "ok");
  EXPECT_EQ(sim->io().toolPinLevel[1], 1u);
  EXPECT_EQ(client->ask("tool-ai T_AI_01 2"), "ok");
  EXPECT_FLOAT_EQ(sim->io().toolAI[1], 2.0f);
}

TEST_F(ControlChannelOnSimulator, ABadCommandGetsAnErrorLineAndChangesNothing) {
  // The list covers an empty line, an unknown word, out-of-range indices, a level of 2, missing
  // arguments, an output name, NaN, an overflowing 1e400 and extra or wrong arguments to event,
  // estop and power-loss.
  for (const char* line :
       {"", "bogus", "di 52 1", "di -1 1", "di 3 2", "di 3", "di U_DI_18 1", "di U_DO_00 1", "ai VI4 1", "ai 0 nan",
        "ai 0 1e400", "tool-di 4 1", "event", "event 26", "event x 1", "estop now", "power-loss twice"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(client->ask(line).compare(0, 6, "error "), 0);
  }
  // After all the errors, the digital inputs still equal a default IoState's, the stop is unset
  // and power is on, so no bad line was partly applied.
  EXPECT_EQ(sim->io().boardDI, ruko::sim::IoState().boardDI);
  EXPECT_FALSE(sim->state().emergencyStop);
  EXPECT_TRUE(sim->state().powerOn);
  // The connection survives them all.
  EXPECT_EQ(client->ask("help").compare(0, 3, "ok "), 0);
}

TEST_F(ControlChannelOnSimulator, AFaultEndsABlockingMoveWithItsCodeAndTheArmStops) {
  auto move = blockingMove(1.5);
  ASSERT_TRUE(waitFor([&] { return sim->state().moving; }));
  // "ok sent to 1" reports one receiver, the library's connection. The blocking move then returns
  // 22101 and stops short of its 1.5 rad target.
  EXPECT_EQ(client->ask("event 2101 5 joint 3 overcurrent"), "ok sent to 1");
  ASSERT_EQ(move.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(move.get(), 22101);
  EXPECT_FALSE(sim->state().moving);
  EXPECT_LT(sim->state().joints[0], 1.5);
  const auto events = sim->recentEvents();
  ASSERT_FALSE(events.empty());
  // The last recent event carries the text that follows the numbers in the command.
  EXPECT_EQ(events.back().text, "joint 3 overcurrent");
}

TEST_F(ControlChannelOnSimulator, TheEmergencyStopHaltsTheArmUntilItsRelease) {
  auto move = blockingMove(1.5);
  ASSERT_TRUE(waitFor([&] { return sim->state().moving; }));
  EXPECT_EQ(client->ask("estop"), "ok sent to 1");
  ASSERT_EQ(move.wait_for(5s), std::future_status::ready);
  // The emergency stop ends the blocking move with 21300. While it is held, both moves and
  // start-up are refused, each with its own error text.
  EXPECT_EQ(move.get(), 21300);
  double joints[6] = {0.2, -0.3, 1.2, 0.5, 1.2, 0.0};
  EXPECT_EQ(robot->robotServiceJointMove(joints, true), ErrCode_ResponseReturnError);
  EXPECT_EQ(robot->robotServiceDescribeError(ErrCode_ResponseReturnError),
            "the controller refused the request: the emergency stop is held");
  // Nor can the arm be started up: it cannot be powered while the stop is held.
  ToolDynamicsParam tool{};
  ROBOT_SERVICE_STATE state = ROBOT_SERVICE_READY;
  EXPECT_EQ(robot->rootServiceRobotStartup(tool, 6, true, true, 1000, state, true), ErrCode_ResponseReturnError);
  EXPECT_EQ(robot->robotServiceDescribeError(ErrCode_ResponseReturnError),
            "the controller refused the request: the emergency stop is held (release it, then start the arm up)");
  EXPECT_EQ(client->ask("estop release"), "ok sent to 1");
  // Once released, the same move that was refused succeeds.
  EXPECT_EQ(robot->robotServiceJointMove(joints, true), 0);
}

// A refused move says why, in the reply's error text the library hands on.
TEST_F(ControlChannelOnSimulator, ARefusedMoveSaysWhy) {
  double outside[6] = {0.2, -3.5, 1.2, 0.5, 1.2, 0.0};
  // Joint 2 at -3.5 rad is outside the joint range; the text is matched by substring, so wording
  // around it may vary.
  EXPECT_EQ(robot->robotServiceJointMove(outside, true), ErrCode_ResponseReturnError);
  const std::string why = robot->robotServiceDescribeError(ErrCode_ResponseReturnError);
  EXPECT_NE(why.find("joint 2 target -3.5 rad is outside the joint range"), std::string::npos) << why;
  // After a power loss, a pose inside the range is refused, now with the powered-off text.
  EXPECT_EQ(client->ask("power-loss"), "ok sent to 1");
  double joints[6] = {0.2, -0.3, 1.2, 0.5, 1.2, 0.0};
  EXPECT_EQ(robot->robotServiceJointMove(joints, true), ErrCode_ResponseReturnError);
  EXPECT_EQ(robot->robotServiceDescribeError(ErrCode_ResponseReturnError),
            "the controller refused the request: the arm is powered off (start it up first)");
}

TEST_F(ControlChannelOnSimulator, AfterAPowerLossTheArmMovesOnlyOnceStartedUpAgain) {
  EXPECT_EQ(client->ask("power-loss"), "ok sent to 1");
  EXPECT_FALSE(sim->state().powerOn);
  // "powered=0" must sit at offset 3, right after the reply's "ok " prefix.
  EXPECT_EQ(client->ask("state").find("powered=0"), 3u);
  double joints[6] = {0.2, -0.3, 1.2, 0.5, 1.2, 0.0};
  EXPECT_EQ(robot->robotServiceJointMove(joints, true), ErrCode_ResponseReturnError);
  ToolDynamicsParam tool{};
  ROBOT_SERVICE_STATE state{};
  // A fresh start-up restores power, and the same move then returns 0.
  ASSERT_EQ(robot->rootServiceRobotStartup(tool, 6, true, true, 1000, state, true), 0);
  EXPECT_EQ(robot->robotServiceJointMove(joints, true), 0);
}

}  // namespace
