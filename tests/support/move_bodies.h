#ifndef RUKO_TEST_SUPPORT_MOVE_BODIES_H
#define RUKO_TEST_SUPPORT_MOVE_BODIES_H

// Request bodies of motion as a client writes them, built from the generated messages (never through the
// library's codec), for driving a controller server with raw packets; and a loopback connection to one.

#include <array>
#include <string>
#include <vector>

#include "robotcommon.pb.h"

namespace ruko {
namespace test {

using JointAngles = std::array<double, 6>;

// A profile with every required field: no tool, no relative move, no limits set (the server's defaults).
void fillMoveProfile(ruko::robot::common::RobotMoveProfile* profile, ruko::robot::movecondition::move_mode mode,
                     ruko::robot::movecondition::move_track track = ruko::robot::movecondition::NO_TRACK,
                     ruko::robot::movecondition::teach_mode teach = ruko::robot::movecondition::NO_TEACH,
                     double blendRadius = 0.0, int loops = 0);

// A move (22) through `points` (joint angles, the last the target; cartesian parts zero).
std::string moveBody(ruko::robot::movecondition::move_mode mode, const std::vector<JointAngles>& points,
                     ruko::robot::movecondition::move_track track = ruko::robot::movecondition::NO_TRACK,
                     double blendRadius = 0.0, int loops = 0);

// A TCP socket connected to 127.0.0.1:port with a receive time-out; -1 when it cannot connect.
int connectLoopback(int port, int receiveTimeoutMs);

}  // namespace test
}  // namespace ruko

#endif
