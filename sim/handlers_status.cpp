/*
 * Builds the serialised protobuf replies for the simulated arm's status queries and stored
 * settings, and the bodies of its periodic pushes. Setters parse the request with c.parse and
 * check its shape. They keep the message as serialised bytes in a SimState string field only when
 * c.ok() holds, so a failed or refused request leaves the old value in place. The matching getter
 * parses those bytes back into its reply. Queries read live arm fields or fixed figures, with
 * joint angles taken from currentJoints at the request's time. Every reply carries error info from
 * c.code through setError; makePush has no Ctx and always uses code 0.
 */
#include <algorithm>

#include "kinematics/robot_models.h"
#include "robotParameters.pb.h"
#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "sim_handlers.h"
#include "sim_kinematics.h"

namespace ruko {
namespace sim {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;
namespace param = ruko::robot::paramerter;

namespace {

// Gives a road point a zero position, an identity orientation (w = 1) and the given six angles.
// add_position appends, so each call here is made on a fresh point to keep exactly one position.
void fillRoadPoint(common::ProtoRoadPoint* point, const std::array<double, 6>& joints) {
  common::Pos* position = point->mutable_cartpos()->add_position();
  position->set_x(0);
  position->set_y(0);
  position->set_z(0);
  common::Ori* orientation = point->mutable_orientation();
  orientation->set_w(1);
  orientation->set_x(0);
  orientation->set_y(0);
  orientation->set_z(0);
  for (double joint : joints) point->add_jointpos(joint);
}

// ---- Pushes and joint reads ------------------------------------------------------------------------------------

std::string jointStatusBody(const SimState& s, Clock::time_point now, int code) {
  // The angles are those of the arm at `now`, so two requests during a move can report different
  // values.
  const std::array<double, 6> joints = currentJoints(s, now);
  common::ProtoRobotAllJointStatusResponse reply;
  // The count of 6 matches the six entries the loop below appends, one per joint.
  reply.set_jointcount(6);
  for (double joint : joints) {
    common::ProtoJointStatus* status = reply.add_jointstatus();
    status->set_jointcurrenti(0);
    status->set_jointspeedmoto(0);
    status->set_jointposj(static_cast<float>(joint));
    status->set_jointcurvol(48.0f);
    status->set_jointcurtemp(30.0f);
    status->set_jointtagcurrenti(0);
    status->set_jointtagspeedmoto(0);
    status->set_jointtagposj(static_cast<float>(joint));
    status->set_jointerrornum(0);
  }
  // A push passes 0 here, while a request passes its own c.code.
  setError(reply.add_errorinfo(), code);
  return serialise(reply);
}

std::string jointAngleBody(const SimState& s, Clock::time_point now, int code) {
  return jointAngleReply(currentJoints(s, now), code);
}

std::string endSpeedBody(const SimState& s) {
  comm::ProtoCommunicationGeneralData reply;
  reply.set_type(1);
  reply.add_property1(s.arm.moving ? 100 : 0);  // end speed × 1000
  setError(reply.add_errorinfo(), 0);
  return serialise(reply);
}

}  // namespace

// Maps joints[0] to joints[5] onto joint1 to joint6 in order. It is shared by request replies and
// by the angle push.
std::string jointAngleReply(const std::array<double, 6>& joints, int code) {
  common::ProtoJointAngleResponse reply;
  common::ProtoJointAngle* angle = reply.mutable_jointangle();
  angle->set_joint1(joints[0]);
  angle->set_joint2(joints[1]);
  angle->set_joint3(joints[2]);
  angle->set_joint4(joints[3]);
  angle->set_joint5(joints[4]);
  angle->set_joint6(joints[5]);
  setError(reply.add_errorinfo(), code);
  return serialise(reply);
}

// ---- Status and configuration ------------------------------------------------------------------------------------

std::string diagnosis(Ctx& c) {
  // Only power, emergency stop, brake and motion come from the arm's state; every other diagnosis
  // field is a fixed value.
  const ArmState& arm = c.s.arm;
  comm::ProtoCommunicationRobotDiagnosisInfo reply;
  // num is 1 because exactly one diagnosis entry is added.
  reply.set_num(1);
  comm::RobotDiagnosis* d = reply.add_robotdiagnosis();
  d->set_armcanbusstatus(0);
  d->set_armpowercurrent(arm.powerOn ? 1.2f : 0.0f);
  d->set_armpowervoltage(arm.powerOn ? 48.0f : 0.0f);
  d->set_armpowerstatus(arm.powerOn);
  d->set_contorllertemp(35);
  d->set_contorllerhumidity(40);
  d->set_remotehalt(false);
  d->set_softemergency(false);
  d->set_remoteemergency(arm.emergencyStop);
  d->set_robotcollision(false);
  d->set_forcecontrolmode(false);
  // The brake status is the inverse of brakeReleased: true while the brake is still engaged.
  d->set_brakestuats(!arm.brakeReleased);
  d->set_robotendspeed(arm.moving ? 0.1f : 0.0f);
  d->set_robotmaxacc(0);
  d->set_orpestatus(false);
  d->set_enablereadpose(false);
  d->set_robotmountingposechanged(false);
  d->set_encodererrorstatus(false);
  d->set_staticcollisiondetect(false);
  d->set_jointcollisiondetect(0);
  d->set_encoderlineserror(false);
  d->set_jointerrorstatus(false);
  d->set_singularityoverspeedalarm(false);
  d->set_robotcurrentalarm(false);
  d->set_toolioerror(0);
  d->set_robotmountingposewarning(false);
  d->set_mactargetposbuffersize(0);
  d->set_mactargetposdatasize(0);
  d->set_macdatainterruptwarning(0);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

// Reports arm.version through the same device-name message type that ethernetName uses.
std::string version(Ctx& c) {
  comm::ProtoCommunicationEthernetDeviceNameResponse reply;
  reply.set_name(c.s.arm.version);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string ethernetName(Ctx& c) {
  comm::ProtoCommunicationEthernetDeviceNameResponse reply;
  reply.set_name("eth0");
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string setTcpParam(Ctx& c) {
  comm::RobotTcpParam request;
  // The previous value is replaced only when both the parse and c.ok() succeed.
  if (c.parse(request) && c.ok()) c.s.tcpParam = request.SerializeAsString();
  return commonReply(c);
}

std::string getTcpParam(Ctx& c) {
  common::ProtoResponseRobotTcpParam reply;
  // Always returns exactly one entry, built from whatever bytes the setter last stored.
  reply.add_tcpparam()->ParseFromString(c.s.tcpParam);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string setToolDynamics(Ctx& c) {
  common::ToolParam request;
  if (!c.parse(request)) return commonReply(c);
  // At least one entry is required, and only the first is stored; any further entries are ignored.
  // An empty list is malformed.
  if (request.tooldynamicsparam_size() < 1) {
    c.malformed = true;
    return commonReply(c);
  }
  if (c.ok()) c.s.toolDynamics = request.tooldynamicsparam(0).SerializeAsString();
  return commonReply(c);
}

std::string getToolDynamics(Ctx& c) {
  common::ToolParam reply;
  reply.add_tooldynamicsparam()->ParseFromString(c.s.toolDynamics);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string gravity(Ctx& c) {
  common::ToolDynamicsParam tool;
  tool.ParseFromString(c.s.toolDynamics);
  common::ProtoResponseRobotGravityComponent reply;
  comm::RobotGravityComponent* g = reply.add_gravitycomponent();
  g->set_x(0);
  g->set_y(0);
  // Only z is loaded, as -9.81 × payload of the stored tool dynamics. For example, a payload of 2
  // gives z = -19.62, while x and y stay 0.
  g->set_z(static_cast<float>(-9.81 * tool.payload()));
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string setCollision(Ctx& c) {
  int grade = 0;
  // Stores whatever integer requestInt yields; collisionCurrent later reports it as uint32_t.
  if (requestInt(c, &grade) && c.ok()) c.s.arm.collisionClass = grade;
  return commonReply(c);
}

std::string collisionCurrent(Ctx& c) {
  common::ProtoResponseRobotCollisionCurrent reply;
  comm::RobotCollisionCurrent* current = reply.add_collisioncurrent();
  // Six joint collision currents, all 0, one per joint.
  for (int i = 0; i < 6; ++i) current->add_jointcollisioncurrent(0);
  current->set_collisionclass(static_cast<uint32_t>(c.s.arm.collisionClass));
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string setWorkMode(Ctx& c) {
  int mode = 0;
  if (requestInt(c, &mode) && c.ok()) c.s.arm.workMode = mode;
  return commonReply(c);
}

std::string devInfo(Ctx& c) {
  // findRobotModel may return nullptr, in which case desc stays an empty string while type still
  // carries the raw model value.
  const RobotModelInfo* model = findRobotModel(c.s.arm.model);
  common::ProtoResponseRobotDevInfo reply;
  comm::OurRobotDevInfo* info = reply.add_devinfo();
  info->set_type(static_cast<uint32_t>(c.s.arm.model));
  info->set_revision("V4.1");  // a board that supports the safety configuration
  info->set_manuid("ruko-sim");
  info->set_jointtype("sim");
  for (int i = 0; i < 6; ++i) {
    comm::JointVersion* joint = info->add_jointver();
    joint->set_hwversion("1.0");
    joint->set_swversion("1.0");
    info->add_jointproductid("sim-joint-" + std::to_string(i + 1));
  }
  info->set_desc(model != nullptr ? model->name : "");
  info->set_slavedevversion("1.0");
  info->set_extendioboardversion("1.0");
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string setSafetyConfig(Ctx& c) {
  common::ProtoResponseRobotSafetyConfig request;
  if (!c.parse(request)) return commonReply(c);
  // The first entry must exist and must hold exactly six reduced joint speeds, otherwise the
  // request is malformed. Only that first entry is stored.
  if (request.safetyconfig_size() < 1 || request.safetyconfig(0).robotreducedconfigjointspeed_size() != 6) {
    c.malformed = true;
    return commonReply(c);
  }
  if (c.ok()) c.s.safetyConfig = request.safetyconfig(0).SerializeAsString();
  return commonReply(c);
}

std::string getSafetyConfig(Ctx& c) {
  common::ProtoResponseRobotSafetyConfig reply;
  reply.add_safetyconfig()->ParseFromString(c.s.safetyConfig);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string orpeStatus(Ctx& c) {
  common::ProtoResponseOrpeSafetyStatus reply;
  common::ProtoOrpeSafetyStatus* status = reply.add_safetystatus();
  status->set_orpepause(c.s.orpePause);
  status->set_orpestop(c.s.orpeStop);
  // Copies every orpeError entry in order; the setter in safetyIo writes at most the first 16.
  for (uint32_t error : c.s.orpeError) status->add_orpeerror(error);
  status->set_systememergencystop(c.s.systemEmergencyStop);
  status->set_reducedmodeerror(c.s.reducedModeError);
  status->set_safetyguardresetsucc(c.s.safetyguardResetSucc);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string safetyIo(Ctx& c) {
  comm::protoSafeCommunicationParam request;
  if (!c.parse(request)) return commonReply(c);
  if (request.param_size() < 1) {
    c.malformed = true;
    return commonReply(c);
  }
  // The malformed check comes first, so a short list reports malformed even when c.ok() would
  // already fail.
  if (!c.ok()) return commonReply(c);
  // The first parameter is the value for every type except setRobotOrpeError, which copies up to
  // the first 16 parameters by position. For example, {3, 7} sets orpeError[0] = 3 and
  // orpeError[1] = 7 and leaves the rest unchanged.
  const int value = static_cast<int>(request.param(0));
  switch (c.request.type) {
    case cmd::SafetyIoAbout_setRobotOrpePause:
      c.s.orpePause = value;
      break;
    case cmd::SafetyIoAbout_setRobotOrpeStop:
      c.s.orpeStop = value;
      break;
    case cmd::SafetyIoAbout_setRobotOrpeError:
      for (int i = 0; i < request.param_size() && i < 16; ++i) {
        c.s.orpeError[static_cast<size_t>(i)] = request.param(i);
      }
      break;
    case cmd::SafetyIoAbout_clearSystemEmergencyStop:
      c.s.systemEmergencyStop = value;
      break;
    case cmd::SafetyIoAbout_clearReducedModeError:
      c.s.reducedModeError = value;
      break;
    // Any other type, not only the guard reset, writes safetyguardResetSucc.
    default:
      c.s.safetyguardResetSucc = value;
      break;
  }
  return commonReply(c);
}

std::string jointStatus(Ctx& c) {
  return jointStatusBody(c.s, c.now, c.code);
}
std::string jointAngle(Ctx& c) {
  return jointAngleBody(c.s, c.now, c.code);
}
std::string robotState(Ctx& c) {
  return generalInt(c, c.s.arm.robotState);
}
std::string workMode(Ctx& c) {
  return generalInt(c, c.s.arm.workMode);
}
std::string realRobotExist(Ctx& c) {
  return generalBool(c, c.s.arm.armAttached);
}
std::string joint6Flag(Ctx& c) {
  return generalBool(c, c.s.arm.joint6Rot360);
}
std::string joint1Flag(Ctx& c) {
  return generalBool(c, c.s.arm.joint1Rot360);
}
std::string firmwareResult(Ctx& c) {
  // Always reports success, whatever the arm's state.
  return generalBool(c, true);
}

std::string jointCommonData(Ctx& c) {
  comm::ProtoJointCommonDataResponse reply;
  // One reply entry per jointCommon row, in row order.
  for (const auto& joint : c.s.jointCommon) {
    comm::ProtoJointCommonData* data = reply.add_jointcommondata();
    const google::protobuf::Reflection* reflection = data->GetReflection();
    // Fields are set through reflection by field number, so joint[k] goes to field k + 1; for
    // example, joint[14] fills field 15. Fields 1 to 25 must each exist as int32 fields of
    // ProtoJointCommonData.
    for (int field = 1; field <= 25; ++field) {
      reflection->SetInt32(data, data->GetDescriptor()->FindFieldByNumber(field),
                           joint[static_cast<size_t>(field - 1)]);
    }
  }
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

// Integer list {index, joint, value}: index 0 to 10 names the tuning values JointCurP to JointPosDS (fields
// 15 to 25), joint 0 to 5.
std::string setJointCommonData(Ctx& c) {
  comm::ProtoCommunicationIntVector request;
  if (!c.parse(request)) return commonReply(c);
  // Exactly three values are required; any other count is malformed rather than refused.
  if (request.value_size() != 3) {
    c.malformed = true;
    return commonReply(c);
  }
  const int index = request.value(0);
  const int joint = request.value(1);
  // An index or joint outside its range is refused, not malformed, and nothing is stored.
  if (index < 0 || index > 10 || joint < 0 || joint > 5) {
    c.code = kRefused;
    return commonReply(c);
  }
  // Index i lands in element 14 + i, which reflection reports as field 15 + i. For example, {2, 3,
  // 500} sets jointCommon[3][16], field 17, to 500.
  if (c.ok()) c.s.jointCommon[static_cast<size_t>(joint)][static_cast<size_t>(14 + index)] = request.value(2);
  return commonReply(c);
}

std::string dynIdentify(Ctx& c) {
  comm::ProtoCommunicationDynIdentifyResults reply;
  reply.set_temp(0);
  // The values are whatever identificationStart last wrote, type × 1000 plus position.
  for (int value : c.s.dynIdentify) reply.add_param(value);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string setBaseParameter(Ctx& c) {
  bool parsed = false;
  std::string stored;
  // A versionCode above 4005000 uses the newer layout, and 4005000 itself still uses the legacy
  // one. getBaseParameter uses the same threshold, so while versionCode stays the same the stored
  // bytes are read back with the layout they were written in.
  if (c.s.versionCode > 4005000) {
    param::ProtoRobotBaseParameter request;
    parsed = c.parse(request);
    // The parsed message is re-serialised and stored; it is kept only if the parse succeeded and
    // c.ok() holds.
    stored = request.SerializeAsString();
  } else {
    param::ProtoRobotBaseParameter_legacy request;
    parsed = c.parse(request);
    stored = request.SerializeAsString();
  }
  if (parsed && c.ok()) c.s.baseParameter = stored;
  return commonReply(c);
}

std::string getBaseParameter(Ctx& c) {
  if (c.s.versionCode > 4005000) {
    param::ProtoRobotBaseParameterResponse reply;
    reply.mutable_baseparameter()->ParseFromString(c.s.baseParameter);
    setError(reply.mutable_errorinfo(), c.code);
    return serialise(reply);
  }
  param::ProtoRobotBaseParameterResponse_legacy reply;
  reply.mutable_baseparameter()->ParseFromString(c.s.baseParameter);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string setJointsParameter(Ctx& c) {
  param::ProtoRobotJointsParameter request;
  if (c.parse(request) && c.ok()) c.s.jointsParameter = request.SerializeAsString();
  return commonReply(c);
}

std::string getJointsParameter(Ctx& c) {
  param::ProtoRobotJointsParameterResponse reply;
  reply.mutable_jointsparameter()->ParseFromString(c.s.jointsParameter);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

// ---- Seam tracking, waypoints, force sensor --------------------------------------------------------------------

std::string setSeamTrack(Ctx& c) {
  common::ProtoSeamTrack_t request;
  if (c.parse(request) && c.ok()) c.s.seamTrack = request.SerializeAsString();
  return commonReply(c);
}

std::string getSeamTrack(Ctx& c) {
  common::ProtoSeamTrackResponse_t reply;
  common::ProtoSeamTrack_t* track = reply.mutable_seamtrack();
  // With nothing stored, the reply is built from the current joints: tracking off, both road
  // points at those angles with a zero position and identity orientation, and all limits 0.
  if (c.s.seamTrack.empty()) {
    const std::array<double, 6> joints = currentJoints(c.s, c.now);
    track->set_trackenable(0);
    fillRoadPoint(track->mutable_currentroadpoint(), joints);
    fillRoadPoint(track->mutable_nextroadpoint(), joints);
    track->set_timeinterval(0);
    track->set_maxvel(0);
    track->set_maxacc(0);
    track->set_parachanged(0);
  } else {
    track->ParseFromString(c.s.seamTrack);
  }
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

// The waypoint's joint angles with the flange pose this arm has there (its own geometry); a waypoint without
// six joint angles comes back as it was.
std::string correctedWaypoint(Ctx& c) {
  common::ProtoRoadPoint request;
  if (!c.parse(request)) return commonReply(c);
  common::ProtoRoadPointResponse reply;
  common::ProtoRoadPoint* waypoint = reply.mutable_waypoint();
  *waypoint = request;
  if (request.jointpos_size() == 6) {
    std::array<double, 6> joints{};
    for (int j = 0; j < 6; ++j) joints[static_cast<size_t>(j)] = request.jointpos(j);
    const FlangePose pose = flangePose(c.s.arm.model, joints);
    common::cartesianPos_U* cartPos = waypoint->mutable_cartpos();
    // Clear drops any positions the client sent, so the reply holds exactly the one computed
    // position.
    cartPos->Clear();
    common::Pos* position = cartPos->add_position();
    position->set_x(pose.position[0]);
    position->set_y(pose.position[1]);
    position->set_z(pose.position[2]);
    common::Ori* orientation = waypoint->mutable_orientation();
    // pose.quaternion is ordered w, x, y, z.
    orientation->set_w(pose.quaternion[0]);
    orientation->set_x(pose.quaternion[1]);
    orientation->set_y(pose.quaternion[2]);
    orientation->set_z(pose.quaternion[3]);
  }
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

// Picks the push body by type: joint status, joint angles, or, for any other type, the end speed.
// Every push uses code 0.
std::string makePush(const SimState& state, int type, Clock::time_point now) {
  switch (type) {
    case cmd::RealTimeJointStatus:
      return jointStatusBody(state, now, 0);
    case cmd::RealTimeRobotJointAngle:
      return jointAngleBody(state, now, 0);
    default:
      return endSpeedBody(state);
  }
}

}  // namespace sim
}  // namespace ruko
