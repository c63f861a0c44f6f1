// The reason behind a code, as the facade tells it: the event that ended a move, a refused login, the
// controller's own refusal message, a host name that does not resolve.
#include <gtest/gtest.h>

#include "sim_session.h"

using namespace ruko_robot_namespace;

namespace {

constexpr int kMove = 22;

class ErrorReason : public ruko::test::SimSession {};

TEST_F(ErrorReason, AMoveEndedByAnEventKeepsThatEvent) {
  ASSERT_NO_FATAL_FAILURE(startAndLogin());
  RobotEventInfo event{};
  // Before any move has run there is no last move-end event, so the call fails and leaves the
  // event's type at RobotEventInvalid.
  EXPECT_EQ(robot->robotServiceGetLastMoveEndEvent(event), ErrCode_Failed);
  EXPECT_EQ(event.eventType, RobotEventInvalid);
  ToolDynamicsParam payload{};
  ROBOT_SERVICE_STATE state{};
  // The arm is started up before any joint move is tried, and the startup must return 0.
  ASSERT_EQ(robot->rootServiceRobotStartup(payload, 6, true, true, 1000, state, true), 0);

  // In each case the move's code is the event number plus 20000 (event 2102 gives 22102). The
  // description names the event's family: hardware, controller, or a stop.
  const struct {
    int event;
    int code;
    const char* description;
  } cases[] = {
      {2102, 22102, "move ended by hardware event 2102 (RobotEventJointOverCurrent)"},
      {1001, 21001, "move ended by controller event 1001 (RobotEventMoveJConfigError)"},
      {1300, 21300,
       "move ended by a stop: the controller entered the stop state (event 1300 (RobotEventMoveEnterStopState))"},
  };
  // Only the first joint is ever changed, and only its sign.
  double target[6] = {0.3, 0, 0, 0, 0, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    ruko::sim::Fault fault;
    fault.moveEndEvent = c.event;
    // The fault is set on command kMove, so the next joint move ends with this case's event.
    sim->setFault(kMove, fault);
    // The sign flips on each pass (-0.3, 0.3, -0.3), so two moves in a row never ask for the same
    // target.
    target[0] = -target[0];
    ASSERT_EQ(robot->robotServiceJointMove(target, true), c.code);
    ASSERT_EQ(robot->robotServiceGetLastMoveEndEvent(event), 0);
    EXPECT_EQ(event.eventType, c.event);
    // This is the text the simulator gives every event it injects, whatever the event number.
    EXPECT_EQ(event.eventContent, "move ended by injected fault");
    EXPECT_EQ(robot->robotServiceDescribeError(c.code), c.description);
  }
  // With the faults gone, a plain move succeeds. Its normal end event then replaces the last
  // injected one, so the stored event is not stuck on a fault.
  sim->clearFaults();
  target[0] = 0.1;
  ASSERT_EQ(robot->robotServiceJointMove(target, true), 0);
  ASSERT_EQ(robot->robotServiceGetLastMoveEndEvent(event), 0);
  EXPECT_EQ(event.eventType, RobotEvent_atTrackTargetPos);
}

TEST_F(ErrorReason, ARefusedLoginSaysSoAndTheControllersRefusalCarriesItsMessage) {
  // The simulator is started with its own credentials, so a login with another password is
  // refused.
  ruko::sim::Options options = ruko::test::simOptions();
  options.user = "operator";
  options.password = "secret";
  ASSERT_NO_FATAL_FAILURE(startSim(options));
  // A fresh facade that the fixture has not logged in.
  robot = std::make_unique<ServiceInterface>();
  ASSERT_EQ(robot->robotServiceLogin("127.0.0.1", sim->port(), "operator", "wrong"), ErrCode_Failed);
  // The code alone is ErrCode_Failed for several reasons. This flag says it was a refused login.
  EXPECT_TRUE(robot->robotServiceLoginRefused());
  EXPECT_EQ(robot->robotServiceDescribeError(ErrCode_Failed), "login refused: user name or password");
  // The refusal writes exactly one error line to the log.
  EXPECT_EQ(log.count("sdk log: login failed.", LL_ERROR), 1);

  // The connection stays open but not logged in: the controller refuses a request and says why.
  EXPECT_EQ(robot->robotServiceSetBoardIOStatus(RobotBoardUserDO, "U_DO_00", 1), ErrCode_ResponseReturnError);
  EXPECT_EQ(robot->robotServiceDescribeError(ErrCode_ResponseReturnError),
            "the controller refused the request: not logged in");

  // The login's reason lasts until logout.
  EXPECT_EQ(robot->robotServiceLogout(), 0);
  EXPECT_FALSE(robot->robotServiceLoginRefused());
  // After logout the description falls back to the generic text for the code.
  EXPECT_EQ(robot->robotServiceDescribeError(ErrCode_Failed), "Failed.");
  // The right password then logs in on the same facade, and it is not marked refused.
  EXPECT_EQ(robot->robotServiceLogin("127.0.0.1", sim->port(), "operator", "secret"), 0);
  EXPECT_FALSE(robot->robotServiceLoginRefused());
}

TEST_F(ErrorReason, HostNamesResolveOncePerLogin) {
  ASSERT_NO_FATAL_FAILURE(startSim());
  robot = std::make_unique<ServiceInterface>();
  // A name that resolves works like an address.
  EXPECT_EQ(robot->robotServiceLogin("localhost", sim->port(), "user", "pass"), 0);
  EXPECT_EQ(robot->robotServiceLogout(), 0);

  // The count is taken after a successful login and logout, so any request a failed resolve sent
  // would show as a difference.
  const size_t before = requestCount();
  log.clear();
  EXPECT_EQ(robot->robotServiceLogin("no-such-host.invalid", sim->port(), "user", "pass"), ErrCode_ParamError);
  // A host that does not resolve stops the login before anything reaches the simulator.
  EXPECT_EQ(requestCount(), before);
  // The log has to hold this one line and nothing else.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.count("sdk log: Login service: cannot resolve host no-such-host.invalid: ", LL_ERROR), 1);
  // A starts-with check (rfind at position 0): the resolver's own reason after the prefix is not
  // compared.
  EXPECT_EQ(robot->robotServiceDescribeError(ErrCode_ParamError).rfind("cannot resolve host no-such-host.invalid: ", 0),
            0u);
  // An empty host name is refused with the same code.
  EXPECT_EQ(robot->robotServiceLogin("", sim->port(), "user", "pass"), ErrCode_ParamError);
}

}  // namespace
