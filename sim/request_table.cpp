// The simulator's request types: one row each, with every fact the dispatch needs. A type without a row is
// unknown and answered with code 2.

#include <map>

#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "sim_handlers.h"

namespace ruko {
namespace sim {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;

namespace {

using DoubleList = comm::ProtoCommunicationDoubleVector;
using IntList = comm::ProtoCommunicationIntVector;

// Below 4.10.1 a 138, 140 or 142 may be either of two requests; these tell the older one by its body.
bool emptyBody(const std::string& body) {
  // Below 4.10.1 a 138 with an empty body is getRobotJointsParameter; any other 138 is
  // enableForceControlMode, which travels under that number.
  return body.empty();
}
// This returns -1 when the body does not parse as a double list, and otherwise the number of
// values. The partial parse accepts a body with required fields unset.
int doubleCount(const std::string& body) {
  DoubleList doubles;
  // The body size is cast to int because the protobuf array parser takes an int length.
  if (!doubles.ParsePartialFromArray(body.data(), static_cast<int>(body.size()))) return -1;
  return doubles.value_size();
}
// Below 4.10.1 a 140 whose body fails to parse as doubles, or parses with none, is
// robotJointPosRecover; a 140 carrying doubles is setForceControlModeAdmittancePatam.
bool noDoubles(const std::string& body) {
  return doubleCount(body) <= 0;
}
// Below 4.10.1 a 142 with exactly 14 doubles is setRegulateSpeedModeConfig; any other count, 6 for
// example, is setForceControlModeExploreForceParam.
bool fourteenDoubles(const std::string& body) {
  return doubleCount(body) == 14;
}

// Fields: type, handler, needs login, push switch, number below 4.10.1, claims the body below 4.10.1.
const RequestRow kRows[] = {
    // Lifecycle
    {cmd::Login, login, false},
    {cmd::GetRobotDiagnosis, diagnosis},
    {cmd::RobotStartup, startup},
    {cmd::RobotShutdown, shutdown},
    {cmd::RobotControl, robotControl},
    {cmd::CollisionRecover, acceptEmpty},
    {cmd::SetRobotPowerStatus, power},
    {cmd::SetRobotReleaseBrake, releaseBrake},
    {cmd::RobotHandShake, handShake},
    {cmd::communicationHeart, acceptEmpty, false},
    // Pushes: the simulator answers the switches itself
    {cmd::EnableRealTimeJointStatusPush, nullptr, true, cmd::RealTimeJointStatus},
    {cmd::DisableRealTimeJointStatusPush, nullptr, true, -cmd::RealTimeJointStatus},
    {cmd::EnableRealTimeJointAnglePush, nullptr, true, cmd::RealTimeRobotJointAngle},
    {cmd::DisableRealTimeJointAnglePush, nullptr, true, -cmd::RealTimeRobotJointAngle},
    {cmd::EnableRealTimeEndSpeedPush, nullptr, true, cmd::RealTimeRobotEndSpeed},
    {cmd::DisableRealTimeEndSpeedPush, nullptr, true, -cmd::RealTimeRobotEndSpeed},
    // Motion
    {cmd::RobotMove, move},
    {cmd::RobotMoveControlType_SlowStop, moveControl},
    {cmd::RobotMoveControlType_FastStop, moveControl},
    {cmd::RobotMoveControlType_Pause, moveControl},
    {cmd::RobotMoveControlType_Continue, moveControl},
    {cmd::SlowStopAndBoardEvent, moveControl},
    // Teach, offline track, CAN bus, identification
    {cmd::RobotTeachMoveStart, teachStart},
    {cmd::RobotTeachMoveStop, teachStop},
    {cmd::OfflineTrackWaypointAppend, offlineTrackAppend},
    {cmd::OfflineTrackWaypointClear, offlineTrackClear},
    {cmd::OfflineTrackMoveStartup, offlineTrackStart},
    {cmd::OfflineTrackMoveStop, offlineTrackStop},
    {cmd::EnterTcp2CanbusMode, canbusMode},
    {cmd::LeaveTcp2CanbusMode, canbusMode},
    {cmd::SetRobotPosData2Canbus, canbusPosition},
    {cmd::StartupOfflineExcitTraj, identificationStart},
    {cmd::GetDynIdentifyResults, dynIdentify},
    // Status and configuration
    {cmd::GetRobotJointStatus, jointStatus},
    {cmd::GetRobotJointAngle, jointAngle},
    {cmd::getJointAngleFromController, jointAngle},
    {cmd::GetRobotCurrentState, robotState},
    {cmd::SetRobotTcpParam, setTcpParam},
    {cmd::GetRobotTcpParam, getTcpParam},
    {cmd::SetToolDynamicsParam, setToolDynamics},
    {cmd::GetToolDynamicsParam, getToolDynamics},
    {cmd::SetRobotMode, setWorkMode},
    {cmd::GetRobotMode, workMode},
    {cmd::GetRobotGravityComponent, gravity},
    {cmd::GetRobotCollisionCurrent, collisionCurrent},
    {cmd::GetIsRealRobotExist, realRobotExist},
    {cmd::GetDeviceInfo, devInfo},
    {cmd::SetRobotCollisionGrade, setCollision},
    {cmd::SetRobotAtOriginPose, acceptEmpty},
    {cmd::GetRobotSafetyConfig, getSafetyConfig},
    {cmd::SetRobotSafetyConfig, setSafetyConfig},
    {cmd::GetOrpeSafetyStatus, orpeStatus},
    {cmd::SafetyIoAbout_setRobotOrpePause, safetyIo},
    {cmd::SafetyIoAbout_setRobotOrpeStop, safetyIo},
    {cmd::SafetyIoAbout_setRobotOrpeError, safetyIo},
    {cmd::SafetyIoAbout_clearSystemEmergencyStop, safetyIo},
    {cmd::SafetyIoAbout_clearReducedModeError, safetyIo},
    {cmd::SafetyIoAbout_robotSafetyguardResetSucc, safetyIo},
    {cmd::UpdateRobotBoardFirmware, accept<comm::ProtoCommunicationRobotBoardFirmware>},
    {cmd::FirmwareUpdateResult, firmwareResult},
    {cmd::GetRobotEthernetDeviceName, ethernetName},
    {cmd::RobotSetJointOffset, accept<common::RobotJointOffset>},
    {cmd::getEnableJoint6Rot360Flag, joint6Flag},
    {cmd::getEnableJoint1Rot360Flag, joint1Flag},
    {cmd::GetRobotVersionInfo, version},
    {cmd::setSeamTrackingParameters, setSeamTrack},
    {cmd::getSeamTrackingParameters, getSeamTrack},
    {cmd::getCorrectedWaypoint, correctedWaypoint},
    {cmd::getJointCommonData, jointCommonData},
    {cmd::setJointCommonData, setJointCommonData},
    {cmd::jointSaveDataFlash, accept<IntList>},
    {cmd::enterRobotReduceMode, acceptEmpty},
    {cmd::exitRobotReduceMode, acceptEmpty},
    {cmd::setRobotBaseParameter, setBaseParameter},
    {cmd::getRobotBaseParameter, getBaseParameter},
    {cmd::setRobotJointsParameter, setJointsParameter},
    {cmd::getRobotJointsParameter, getJointsParameter, true, 0, 0, emptyBody},
    {cmd::refreshRobotArmParamter, acceptEmpty},
    {cmd::robotJointPosRecover, accept<IntList>, true, 0, 0, noDoubles},
    // Interface board and tool I/O
    {cmd::GetInterfaceBoardAllDIData, boardDI},
    {cmd::GetInterfaceBoardAllDOData, boardDO},
    {cmd::GetInterfaceBoardAllAIData, boardAI},
    {cmd::GetInterfaceBoardAllAOData, boardAO},
    {cmd::GetInterfaceBoardOneDIStatus, oneDigital},
    {cmd::GetInterfaceBoardOneDOStatus, oneDigital},
    {cmd::GetInterfaceBoardOneAIStatus, oneAnalog},
    {cmd::GetInterfaceBoardOneAOStatus, oneAnalog},
    {cmd::SetInterfaceBoardOneDOStatus, setBoardDO},
    {cmd::SetInterfaceBoardOneAOStatus, setBoardAO},
    {cmd::GetToolPowerVoltageType, toolPowerType},
    {cmd::SetToolPowerVoltageType, setToolPowerType},
    {cmd::SetToolPowerTypeAndDigitalIOType, setToolPowerAndPins},
    {cmd::SetToolDigitalIOType, setToolPinDirection},
    {cmd::GetToolPowerVoltage, toolPowerVoltage},
    {cmd::GetToolAllDigitalIOStatus, toolDigitalAll},
    {cmd::GetToolAllAIStatus, toolAnalogAll},
    {cmd::SetToolDigitalIOStatus, setToolPinLevel},
    {cmd::GetToolAllIoStatus, toolAllIo},
    // Conveyor tracking and recognition
    {cmd::setConveyorEncoderReset, conveyorEncoderReset},
    {cmd::setConveyorStartup, conveyorRun},
    {cmd::setConveyorStop, conveyorRun},
    {cmd::setConveyorDir, conveyorDirection},
    {cmd::setRobotCameraCalib, setConveyorCameraCalib},
    {cmd::setConveyorVelc, setConveyorVelocity},
    {cmd::setEncoderValPerMeter, conveyorCountsPerMetre},
    {cmd::setStartWindowUpstream, setConveyorStartWindowUpstream},
    {cmd::setStartWindowDownstream, setConveyorStartWindowDownstream},
    {cmd::setConveyorTrackDownstream, setConveyorTrackDownstream},
    {cmd::enableConveyorTrack, enableConveyorTrack},
    {cmd::getConveyorEncoderVal, conveyorEncoder},
    {cmd::appendObject2ConveyorTrackQueue, appendConveyorObject},
    {cmd::setRobotConveyorTrackMaxVelc, setConveyorMaxVelc},
    {cmd::setRobotConveyorTrackMaxAcc, setConveyorMaxAcc},
    {cmd::setRobotConveyorSystemDelay, setConveyorSystemDelay},
    {cmd::setRobotTool, setConveyorTool},
    {cmd::setRobotRecognitionParam, setRecognition},
    {cmd::getRobotRecognitionParam, getRecognition},
    // Motion tuning, value lists, force control
    {cmd::setWeaveMoveParameters, setWeave},
    {cmd::setJointRangeOfMotion, setDoubleList},
    {cmd::getJointRangeOfMotion, getDoubleList},
    {cmd::getJointPositionLimit, getDoubleList},
    {cmd::SetEnableForceTeachWhenProjectIsRunning, accept<IntList>},
    {cmd::getRegulateSpeedModeConfig, getDoubleList},
    {cmd::setRegulateSpeedModeConfig, setDoubleList, true, 0, 0, fourteenDoubles},
    {cmd::enableRegulateSpeedMode, regulateSpeedMode},
    {cmd::enableForceControlMode_V4010000, forceControlMode, true, 0, cmd::getRobotJointsParameter},
    {cmd::getForceControlModeAdmittancePatam_V4010000, getDoubleList, true, 0, cmd::refreshRobotArmParamter},
    {cmd::setForceControlModeAdmittancePatam_V4010000, setDoubleList, true, 0, cmd::robotJointPosRecover},
    {cmd::getForceControlModeExploreForceParam_V4010000, getDoubleList, true, 0, cmd::getRegulateSpeedModeConfig},
    {cmd::setForceControlModeExploreForceParam_V4010000, setDoubleList, true, 0, cmd::setRegulateSpeedModeConfig},
    {cmd::getMovePJointRangeLimitParam_V4010000, getDoubleList, true, 0, kUnknownBelow},
    {cmd::setReduceParameter, accept<DoubleList>},
    {cmd::EnableForceControlPlan, forceControlPlan},
    {cmd::SetForceControlAttributes, setForceControlAttributes},
    {cmd::ForceControlCalibrationZero, zeroForceSensor},
    {cmd::getForceSensorData, realtimeForceData},
    {cmd::GetRobotForceSensorData, forceSensorData},
    {cmd::CalibToolAndSensor, calibToolAndSensor},
};

// The index is built once from kRows and gives two lookups: by current type, and by the number a
// renumbered request used below 4.10.1.
struct Index {
  std::map<int, const RequestRow*> byType;
  // Below 4.10.1: the number a request travels as -> its row.
  std::map<int, const RequestRow*> byOldNumber;
  Index() {
    for (const RequestRow& row : kRows) {
      // If two rows shared a type, the later one would silently replace the earlier one here.
      byType[row.type] = &row;
      // Only positive old numbers are indexed. A zero means the row keeps its own number under
      // every version, and the row for 149, whose old number is kUnknownBelow, is left out of this
      // map.
      if (row.numberBelow4010001 > 0) byOldNumber[row.numberBelow4010001] = &row;
    }
  }
};

// The function-local static is built on first use, and C++11 makes that initialisation happen once
// even across threads.
const Index& index() {
  static const Index built;
  return built;
}

// The row a request means under the arm's version; null when the arm does not know it. Below 4.10.1 a number
// that two requests share is the renumbered (force-control) one unless the body can only be the older request.
const RequestRow* meaningOf(const SimState& s, const FakePacket& request) {
  // For example, below 4.10.1 a 142 carrying 14 doubles finds the setRegulateSpeedModeConfig row,
  // whose old number is 0. byOldNumber maps 142 to the explore-force row, the regulate row's
  // fourteenDoubles claims the body, and so the regulate row is returned. With 6 doubles the
  // result is the row of type 148 instead.
  const RequestRow* row = findRow(request.type);
  // From the renumbering version on, the number is read as it stands, with no body test.
  if (s.versionCode >= kRenumberedFromVersion) return row;
  // A request sent under its new number to an older arm, such as 148 or 149 below 4.10.1, has a
  // nonzero old number and is therefore unknown.
  if (row != nullptr && row->numberBelow4010001 != 0) return nullptr;  // not known under this number
  const auto renumbered = index().byOldNumber.find(request.type);
  // A number that no renumbered request used is read as its own row, which may be null.
  if (renumbered == index().byOldNumber.end()) return row;
  if (row != nullptr && row->claimsBody != nullptr && row->claimsBody(request.body)) return row;
  return renumbered->second;
}

}  // namespace

// findRow ignores the arm's version and maps the raw type only; the version-aware reading is
// meaningOf.
const RequestRow* findRow(int type) {
  const auto found = index().byType.find(type);
  return found == index().byType.end() ? nullptr : found->second;
}

// A row with no handler, such as a push switch, gets the same code-2 "unknown command type" body
// here as a type without a row.
HandlerResult handleRequest(HandlerHost& host, SimState& state, const FakePacket& request, int errorCode) {
  const RequestRow* row = meaningOf(state, request);
  if (row == nullptr || row->handler == nullptr) {
    HandlerResult unknown;
    unknown.body = commonResultBody(kRefused, "unknown command type");
    return unknown;
  }
  // The context carries row->type rather than request.type, so a handler sees the meaning; for
  // example, a 142 read as explore-force below 4.10.1 reaches its handler as 148. The errorCode
  // from --error is handed to the handler, and malformed starts false.
  Ctx c{host, state, request, row->type, errorCode, request.at, HandlerResult(), false, std::string()};
  c.result.body = row->handler(c);
  // Whatever body the handler returned is dropped when it flagged the request as malformed, and a
  // format-error reply goes back instead.
  if (c.malformed) {
    HandlerResult refused;
    refused.body = commonResultBody(kFormatError, "malformed request");
    return refused;
  }
  // The result is moved out, because the context is discarded when the function returns.
  return std::move(c.result);
}

}  // namespace sim
}  // namespace ruko
