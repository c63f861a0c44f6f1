// Conveyor tracking: each operation is one request through the typed call path.
#include "peripheral/robotconveyortrack.h"

#include <cmath>
#include <vector>

#include "codec/protoencodedecode.h"
#include "transport/robotcontrolservices.h"
#include "transport/value_list_body.h"
#include "util/finite.h"
#include "util/log.h"

using namespace ruko_robot_namespace;
using PED = ProtoEncodeDecode;
using CMT = CommunicationMateType;

namespace {

// A camera calibration and a tool both go through setToolPose, so this one check covers
// setRobotCameraCalib and setRobotTool: the position and the orientation must both pass
// ruko::finitePose.
bool finiteToolPose(const ToolInEndDesc& pose) {
  return ruko::finitePose(pose.toolInEndPosition, pose.toolInEndOrientation);
}

}  // namespace

// Only the pointer is stored and nothing is sent here; every operation dereferences it, so it must
// point to a live RobotControlServices for as long as this object is used.
RobotConveyorTrack::RobotConveyorTrack(RobotControlServices* robotBaseService) : m_robotBaseService(robotBaseService) {}

// Serves each of the seven single-double setters (conveyor velocity, both start-window edges,
// track downstream, tracking max velocity and acceleration, system delay); only the command type,
// the build-failure line and the name differ between them.
int RobotConveyorTrack::setDoubleValue(RobotCommandType type, const char* buildFailLine, const char* name,
                                       double value) {
  // NaN and both infinities fail here; for example setConveyorVelc(1.0 / 0.0) logs
  // "setConveyorVelc: the value is not finite." and returns ErrCode_ParamError before any body is
  // built.
  if (!std::isfinite(value)) {
    ruko::logPrint(LL_ERROR, "sdk log: %s: the value is not finite.", name);
    return ErrCode_ParamError;
  }
  // The value is wrapped as a one-element double list, and whatever callSet returns is handed back
  // unchanged.
  return m_robotBaseService->callSet(type, buildFailLine, ruko::doubleListBody({value}));
}

int RobotConveyorTrack::setToolPose(RobotCommandType type, const char* buildFailLine, const char* name,
                                    const ToolInEndDesc& pose) {
  // The check runs before callSet, so a pose that is not finite never reaches the request builder.
  if (!finiteToolPose(pose)) {
    ruko::logPrint(LL_ERROR, "sdk log: %s: position or orientation not finite.", name);
    return ErrCode_ParamError;
  }
  // The builder reads the caller's pose through the captured reference; camera calibration and
  // tool share this tool-kinematics request and differ only in the command type.
  return m_robotBaseService->callSet(
      type, buildFailLine, [&pose](char** d, int* s) { return PED::getRequest_setToolKinematicsParam(d, s, pose); });
}

// ---- Conveyor and encoder --------------------------------------------------------------------------------

int RobotConveyorTrack::setConveyorEncoderReset() {
  // Reset, startup, stop and enableConveyorTrack use the callSet form that takes only a command
  // type, with no body and no build-failure line.
  return m_robotBaseService->callSet(CMT::CommunicationType_setConveyorEncoderReset);
}

int RobotConveyorTrack::setConveyorStartup() {
  return m_robotBaseService->callSet(CMT::CommunicationType_setConveyorStartup);
}

int RobotConveyorTrack::setConveyorStop() {
  return m_robotBaseService->callSet(CMT::CommunicationType_setConveyorStop);
}

int RobotConveyorTrack::setConveyorDir(int dir) {
  // dir is sent as given in a one-element int list; no range is checked here, so any int, negative
  // included, goes out.
  return m_robotBaseService->callSet(CMT::CommunicationType_setConveyorDir,
                                     "sdk log: Make CommunicationType_setConveyorDir protobuf content failed.",
                                     ruko::intListBody({dir}));
}

int RobotConveyorTrack::setConveyorVelc(double conveyorVelc) {
  return setDoubleValue(CMT::CommunicationType_setConveyorVelc,
                        "sdk log: Make CommunicationType_setConveyorVelc protobuf content failed.", "setConveyorVelc",
                        conveyorVelc);
}

int RobotConveyorTrack::setEncoderValPerMeter(const uint32_t& encoderValPerMeter) {
  return m_robotBaseService->callSet(CMT::CommunicationType_setEncoderValPerMeter,
                                     "sdk log: Make CommunicationType_setEncoderValPerMeter protobuf content failed.",
                                     ruko::intListBody({static_cast<int>(encoderValPerMeter)}));
}

int RobotConveyorTrack::getConveyorEncoderVal(int& value) {
  // Taken before the controller's code is looked at: a refused read still reports the counter.
  return m_robotBaseService->callGet(CMT::CommunicationType_getConveyorEncoderVal, ErrCode_ResolveResponseFailed,
                                     "sdk log: Resolve getConveyorEncoderVal response failed.",
                                     ruko::intListReply([&value](const std::vector<int>& values) {
                                       // Only the first element is used; any further values in the
                                       // reply are ignored.
                                       if (!values.empty()) value = values.front();
                                     }));
}

// ---- Camera, tool, windows and limits ------------------------------------------------------------------

int RobotConveyorTrack::setRobotCameraCalib(const RobotCameraCalib& robotCameraCalib) {
  // The calibration takes the same path as setRobotTool: the finiteness check, then the
  // tool-kinematics builder, under its own command type.
  return setToolPose(CMT::CommunicationType_setRobotCameraCalib,
                     "sdk log: Make setRobotCameraCalib protobuf content failed.", "setRobotCameraCalib",
                     robotCameraCalib);
}

int RobotConveyorTrack::setRobotTool(const ToolInEndDesc& robotTool) {
  return setToolPose(CMT::CommunicationType_setRobotTool, "sdk log: Make robotTool protobuf content failed.",
                     "setRobotTool", robotTool);
}

int RobotConveyorTrack::setStartWindowUpstream(double startWindowUpstream) {
  return setDoubleValue(CMT::CommunicationType_setStartWindowUpstream,
                        "sdk log: Make CommunicationType_setStartWindowUpstream protobuf content failed.",
                        "setStartWindowUpstream", startWindowUpstream);
}

int RobotConveyorTrack::setStartWindowDownstream(double startWindowDownstream) {
  return setDoubleValue(CMT::CommunicationType_setStartWindowDownstream,
                        "sdk log: Make CommunicationType_setStartWindowDownstream protobuf content failed.",
                        "setStartWindowDownstream", startWindowDownstream);
}

int RobotConveyorTrack::setConveyorTrackDownstream(double trackDownstream) {
  return setDoubleValue(CMT::CommunicationType_setConveyorTrackDownstream,
                        "sdk log: Make CommunicationType_setConveyorTrackDownstream protobuf content failed.",
                        "setConveyorTrackDownstream", trackDownstream);
}

int RobotConveyorTrack::setRobotConveyorTrackMaxVelc(double maxVelc) {
  return setDoubleValue(CMT::CommunicationType_setRobotConveyorTrackMaxVelc,
                        "sdk log: Make CommunicationType_setRobotConveyorTrackMaxVelc protobuf content failed.",
                        "setRobotConveyorTrackMaxVelc", maxVelc);
}

int RobotConveyorTrack::setRobotConveyorTrackMaxAcc(double maxAcc) {
  return setDoubleValue(CMT::CommunicationType_setRobotConveyorTrackMaxAcc,
                        "sdk log: Make CommunicationType_setRobotConveyorTrackMaxAcc protobuf content failed.",
                        "setRobotConveyorTrackMaxAcc", maxAcc);
}

int RobotConveyorTrack::setRobotConveyorSystemDelay(double systemDelay) {
  return setDoubleValue(CMT::CommunicationType_setRobotConveyorSystemDelay,
                        "sdk log: Make CommunicationType_setRobotConveyorSystemDelay protobuf content failed.",
                        "setRobotConveyorSystemDelay", systemDelay);
}

// ---- Tracking ------------------------------------------------------------------------------------------

int RobotConveyorTrack::enableConveyorTrack() {
  return m_robotBaseService->callSet(CMT::CommunicationType_enableConveyorTrack);
}

int RobotConveyorTrack::appendObject2ConveyorTrackQueue(const Pos& objectPos, const Ori& objectOri,
                                                        uint32_t timestamp) {
  // Position and orientation are checked together, so a single non-finite component refuses the
  // whole object and nothing is queued.
  if (!ruko::finitePose(objectPos, objectOri)) {
    ruko::logPrint(LL_ERROR, "sdk log: appendObject2ConveyorTrackQueue: position or orientation not finite.");
    return ErrCode_ParamError;
  }
  return m_robotBaseService->callSet(
      CMT::CommunicationType_appendObject2ConveyorTrackQueue,
      "sdk log: Make CommunicationType_appendObject2ConveyorTrackQueue protobuf content failed.",
      [&](char** d, int* s) {
        // [&] gives the builder the caller's position, orientation and timestamp; only the
        // timestamp is converted, to int, on the way in.
        return PED::getRequest_ConveyorTrackValuePoint(d, s, objectPos, objectOri, static_cast<int>(timestamp));
      });
}
