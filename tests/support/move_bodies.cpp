/*
 * Builds motion request bodies with the generated protobuf messages rather than the library's
 * codec, and opens a plain loopback TCP socket. Together these let a test drive a controller
 * server with raw packets.
 */
#include "move_bodies.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ruko {
namespace test {

namespace common = ruko::robot::common;
namespace mc = ruko::robot::movecondition;

namespace {

// Sets the identity quaternion (w 1, x, y and z 0), meaning no rotation.
void setIdentity(common::Ori* o) {
  o->set_w(1);
  o->set_x(0);
  o->set_y(0);
  o->set_z(0);
}

}  // namespace

// Calls mutable_ on every sub-message, so each is present in the serialised body even when left at
// its defaults. For example, maxvelc and maxacc stay empty.
void fillMoveProfile(common::RobotMoveProfile* profile, mc::move_mode mode, mc::move_track track, mc::teach_mode teach,
                     double blendRadius, int loops) {
  profile->set_movemode(mode);
  profile->set_submovemode(track);
  profile->set_teachmode(teach);
  profile->set_enableiterik(false);
  profile->set_tooltrack(false);
  profile->mutable_toolinendposition()->set_x(0);
  profile->mutable_toolinendposition()->set_y(0);
  profile->mutable_toolinendposition()->set_z(0);
  setIdentity(profile->mutable_toolinendorientation());
  profile->mutable_relativemove()->set_ena(false);
  profile->mutable_relativemove()->mutable_relativeorientation();
  profile->mutable_maxvelc();
  profile->mutable_maxacc();
  profile->set_blendradius(static_cast<float>(blendRadius));
  profile->set_circularlooptimes(loops);
  profile->mutable_arrivalahead()->set_arrivalaheadstat(0);
  profile->mutable_arrivalahead()->set_arrivalaheadthr(0);
}

std::string moveBody(mc::move_mode mode, const std::vector<JointAngles>& points, mc::move_track track,
                     double blendRadius, int loops) {
  common::RobotMove move;
  fillMoveProfile(move.mutable_move_profile(), mode, track, mc::NO_TEACH, blendRadius, loops);
  // Each point gets one zeroed cartesian position and an identity orientation. Only its six joint
  // angles differ between points.
  for (const JointAngles& joints : points) {
    common::ProtoRoadPoint* point = move.add_roadpointvector();
    common::Pos* position = point->mutable_cartpos()->add_position();
    position->set_x(0);
    position->set_y(0);
    position->set_z(0);
    setIdentity(point->mutable_orientation());
    for (double joint : joints) point->add_jointpos(joint);
  }
  return move.SerializeAsString();
}

int connectLoopback(int port, int receiveTimeoutMs) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Closes the descriptor when the connect fails, so a failure returns -1 without leaving a socket
  // open.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  // Splits milliseconds into seconds and microseconds. For example, 2500 ms becomes {2, 500000}.
  const timeval turn{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
  // The result is not checked. If the call fails, receives on this socket block with no time-out.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &turn, sizeof(turn));
  return fd;
}

}  // namespace test
}  // namespace ruko
