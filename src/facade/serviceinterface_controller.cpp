// The facade's controller status and configuration families: most forward to one controller service; the
// tool dynamics, collision, safety configuration and joint-parameter methods add their own step.
#include <cfloat>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "facade/serviceinterface_impl.h"
#include "ruko_sdk/serviceinterface.h"
#include "util/log.h"
#include "util/timing.h"

using namespace ruko_robot_namespace;

namespace {

// Single precision holds every finite value up to FLT_MAX; anything else has no float to become.
bool fitsFloat(double value) {
  // Both tests are needed: isfinite rejects NaN and the infinities, and the magnitude test rejects
  // finite doubles above FLT_MAX (about 3.4e38), whose conversion to float would be undefined. For
  // example, 1e39 is finite but fails the second test, while -1e30 passes both.
  return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

// The controller knows the tool only by its centre of mass and payload, the same for automatic and manual
// operation. False (nothing to send) for values single precision cannot hold.
bool toTcpParam(const ToolDynamicsParam& tool, RobotTcpParam& tcpParam) {
  // All four values that reach the controller are checked before any field of tcpParam is written,
  // so on false the caller's record is left as it was.
  if (!fitsFloat(tool.positionX) || !fitsFloat(tool.positionY) || !fitsFloat(tool.positionZ) ||
      !fitsFloat(tool.payload)) {
    ruko::logPrint(LL_ERROR, "sdk log: Tool dynamics out of range (not finite or beyond single precision).");
    return false;
  }
  // The same four floats fill both halves of the controller record. Precision beyond single
  // precision is dropped here, so a value read back later can differ slightly from the double that
  // was set.
  const TcpParam half{static_cast<float>(tool.positionX), static_cast<float>(tool.positionY),
                      static_cast<float>(tool.positionZ), static_cast<float>(tool.payload)};
  tcpParam.paramAutorun = half;
  tcpParam.paramManual = half;
  return true;
}

// Field-by-field equality, used to confirm that the controller holds what was sent. Exactly six
// reduced-mode joint-speed entries are compared first, and the first differing entry ends the
// check with false.
bool robotSafetyConfigIsEqual(const RobotSafetyConfig& a, const RobotSafetyConfig& b) {
  for (int i = 0; i < 6; ++i) {
    if (a.robotReducedConfigJointSpeed[i] != b.robotReducedConfigJointSpeed[i]) {
      return false;
    }
  }
  return a.robotOperationalModeConfig == b.robotOperationalModeConfig &&
         a.robotReducedConfigMomentum == b.robotReducedConfigMomentum &&
         a.robotReducedConfigPower == b.robotReducedConfigPower &&
         a.robotReducedConfigTcpForce == b.robotReducedConfigTcpForce &&
         a.robotReducedConfigTcpSpeed == b.robotReducedConfigTcpSpeed &&
         a.robotSafeguradResetConfig == b.robotSafeguradResetConfig;
}

// Interface boards V3.1 and later, or V4 and later, take a safety configuration. The revision is the fixed
// 16-character field, zero after its text: "V3" has no minor digit and does not qualify.
bool boardTakesSafetyConfig(const RobotDevInfo& devInfo) {
  // Index 1 is taken as the major digit and index 3 as the minor digit. "V3.2" gives '3' and '2' >
  // '0', so true; "V3.0" is false; "V4.0" is true by the second test; "V2.9" is false. For "V3",
  // index 3 holds the zero after the text, which is not above '0', so it is false.
  const char* revision = devInfo.revision;
  return (revision[1] == '3' && revision[3] > '0') || revision[1] > '3';
}

// Read-back attempts after a successful set. There is a pause only between attempts, so at most
// five pauses pass before ErrCode_Failed.
constexpr int kSafetyConfigReadBacks = 6;

}  // namespace

// ---- Controller control and status --------------------------------------------------------------------------

int ServiceInterface::rootServiceRobotControl(RobotControlCommand cmd) {
  // Like most methods in this file, this returns the controller service's code unchanged. base()
  // dereferences the connection service pointer owned by Impl.
  return m_impl->base().robotControlService(cmd);
}

int ServiceInterface::robotServicePowerControl(bool value) {
  return m_impl->base().armPowerControlService(value);
}

int ServiceInterface::robotServiceReleaseBrake() {
  return m_impl->base().rootReleaseBrake();
}

// The tool record is the only argument converted. collisionClass, the flags, boardBaxAcc, result
// and IsBolck pass through untouched.
int ServiceInterface::rootServiceRobotStartup(const ToolDynamicsParam& toolDynamicsParam, uint8_t collisionClass,
                                              bool readPose, bool staticCollisionDetect, int boardBaxAcc,
                                              ROBOT_SERVICE_STATE& result, bool IsBolck) {
  // Value-initialised before the range check fills it.
  RobotTcpParam tcpParam{};
  // The range check comes first. A tool that single precision cannot hold never reaches the
  // startup request: the caller gets ErrCode_ParamError and nothing is sent.
  if (!toTcpParam(toolDynamicsParam, tcpParam)) {
    return ErrCode_ParamError;
  }
  return m_impl->base().robotStartupService(tcpParam, collisionClass, readPose, staticCollisionDetect, boardBaxAcc,
                                            result, IsBolck);
}

int ServiceInterface::robotServiceRobotShutdown(bool IsBolck) {
  return m_impl->base().robotShutdownService(IsBolck);
}

int ServiceInterface::robotServiceSetToolDynamicsParam(const ToolDynamicsParam& toolDynamicsParam) {
  RobotTcpParam tcpParam{};
  // This uses the same check and conversion as startup. On failure nothing is sent to the
  // controller.
  if (!toTcpParam(toolDynamicsParam, tcpParam)) {
    return ErrCode_ParamError;
  }
  return m_impl->base().setTcpParamService(tcpParam);
}

int ServiceInterface::robotServiceSetNoneToolDynamicsParam() {
  // Sends a value-initialised record through the full set path. It therefore passes the same range
  // check and conversion as a caller's tool.
  return robotServiceSetToolDynamicsParam(ToolDynamicsParam{});
}

int ServiceInterface::robotServiceGetToolDynamicsParam(ToolDynamicsParam& toolDynamicsParam) {
  RobotTcpParam tcpParam{};
  const int result = m_impl->base().getTcpParamService(tcpParam);
  // On failure the caller's record is left untouched. On success it is reset first, so every field
  // the controller record does not carry ends up value-initialised rather than stale.
  if (result == ErrnoSucc) {
    toolDynamicsParam = ToolDynamicsParam{};
    // Only the automatic-operation half is read. toTcpParam writes both halves equal, so when the
    // tool was set through this facade it stands for the manual half too.
    toolDynamicsParam.positionX = tcpParam.paramAutorun.positionX;
    toolDynamicsParam.positionY = tcpParam.paramAutorun.positionY;
    toolDynamicsParam.positionZ = tcpParam.paramAutorun.positionZ;
    toolDynamicsParam.payload = tcpParam.paramAutorun.payload;
  }
  return result;
}

int ServiceInterface::robotServiceGetRobotWorkMode(RobotWorkMode& mode) {
  return m_impl->base().getRobotWorkModeService(mode);
}

int ServiceInterface::robotServiceSetRobotWorkMode(RobotWorkMode mode) {
  return m_impl->base().setRobotWorkModeService(mode);
}

int ServiceInterface::robotServiceSetEnableForceTeachWhenProjectIsRunning(bool enable) {
  return m_impl->base().setEnableForceTeachWhenProjectIsRunning(enable);
}

int ServiceInterface::robotServiceGetRobotGravityComponent(RobotGravityComponent& gravityComponent) {
  return m_impl->base().getRobotGravityComponent(gravityComponent);
}

int ServiceInterface::robotServiceSetRobotCollisionClass(int grade, CollisionMode mode) {
  // The grade fills the low five bits of the packed value, so 31 is the largest grade.
  // Out-of-range input returns ErrCode_Failed without contacting the controller.
  if (grade < 0 || grade > 31) {
    ruko::logPrint(LL_ERROR, "robotServiceSetRobotCollisionClass: grade should be 0~31, invalid input %d", grade);
    return ErrCode_Failed;
  }
  // Unsigned: a mode outside the enumeration must not make the shift undefined.
  const unsigned packed = static_cast<unsigned>(grade) | (static_cast<unsigned>(mode) << 5);
  // Worked example: grade 6 with a mode whose value is 2 packs as 6 | (2 << 5) = 70. The
  // single-argument overload then sends that value unchanged.
  return robotServiceSetRobotCollisionClass(static_cast<int>(packed));
}

int ServiceInterface::robotServiceSetRobotCollisionClass(int grade) {
  // Takes an already packed value, and no range check happens on this path.
  return m_impl->base().setRobotCollisionClassService(grade);
}

int ServiceInterface::robotServiceGetRobotCollisionCurrentService(int& grade) {
  // Value-initialised. grade is written even when the request fails, from whatever current then
  // holds.
  RobotCollisionCurrent current{};
  const int result = m_impl->base().getRobotCollisionCurrentService(current);
  // Keeps only the low five bits and drops the mode packed above them: a class of 70 reads back as
  // grade 6.
  grade = current.CollisionClass & 0x1F;
  return result;
}

int ServiceInterface::robotServiceGetRobotDevInfoService(RobotDevInfo& devInfo) {
  return m_impl->base().getRobotDevInfoService(devInfo);
}

int ServiceInterface::robotServiceSetRobotMaxACC(int /*maxAcc*/) {
  return ErrnoSucc;
}

int ServiceInterface::robotServiceCollisionRecover() {
  return m_impl->base().collisionRecover();
}

int ServiceInterface::robotServiceJointPosRecover(bool confirm) {
  return m_impl->base().robotJointPosRecover(confirm);
}

int ServiceInterface::robotServiceGetRobotCurrentState(RobotState& state) {
  return m_impl->base().getRobotCurrentStateService(state);
}

int ServiceInterface::robotServiceGetMacCommunicationStatus(bool& value) {
  value = true;
  return ErrnoSucc;
}

int ServiceInterface::robotServiceGetIsRealRobotExist(bool& value) {
  return m_impl->base().getIsRealRobotExist(value);
}

int ServiceInterface::robotServiceGetJoint6Rotate360EnableFlag(bool& value) {
  return m_impl->base().getJoint6Rotate360EnableFlag(value);
}

int ServiceInterface::robotServiceGetRobotJointStatus(JointStatus* jointStatus, int size) {
  return m_impl->base().getRobotJointStatus(jointStatus, size);
}

int ServiceInterface::robotServiceGetRobotDiagnosisInfo(RobotDiagnosis& robotDiagnosis) {
  return m_impl->base().getRobotDiagnosisInfo(robotDiagnosis);
}

int ServiceInterface::robotServiceGetJointAngleInfo(JointParam& jointParam) {
  return m_impl->base().getCurrentJointAngle(jointParam);
}

int ServiceInterface::robotServiceGetCorrectedWaypoint(const wayPoint_S& sourceWaypoint, wayPoint_S& targetWaypoint) {
  return m_impl->base().getCorrectedWaypoint(sourceWaypoint, targetWaypoint);
}

// ---- Safety ---------------------------------------------------------------------------------------------------

int ServiceInterface::robotServiceSetRobotAtOriginPose() {
  return m_impl->base().setRobotAtOriginPoseService();
}

int ServiceInterface::robotServiceSetRobotOrpePause(uint8_t data) {
  return m_impl->base().setRobotOrpePause(data);
}

int ServiceInterface::robotServiceSetRobotOrpeStop(uint8_t data) {
  return m_impl->base().setRobotOrpeStop(data);
}

int ServiceInterface::robotServiceSetRobotProjectStartup() {
  // Startup and stop both send the stop request, with 0 and 1 respectively. They differ from
  // robotServiceSetRobotOrpeStop only in fixing that byte.
  return m_impl->base().setRobotOrpeStop(0);
}

int ServiceInterface::robotServiceSetRobotProjectStop() {
  return m_impl->base().setRobotOrpeStop(1);
}

int ServiceInterface::robotServiceSetRobotOrpeError(uint8_t* data, int len) {
  return m_impl->base().setRobotOrpeError(data, len);
}

int ServiceInterface::robotServiceClearSystemEmergencyStop(uint8_t data) {
  return m_impl->base().clearSystemEmergencyStop(data);
}

int ServiceInterface::robotServiceClearReducedModeError(uint8_t data) {
  return m_impl->base().clearReducedModeError(data);
}

int ServiceInterface::robotServiceRobotSafetyguardResetSucc(uint8_t data) {
  return m_impl->base().robotSafetyguardResetSucc(data);
}

int ServiceInterface::robotServiceGetRobotSafetyConfig(RobotSafetyConfig& safetyConfig) {
  // A plain read with no revision check, unlike the setter below.
  return m_impl->base().getRobotSafetyConfig(safetyConfig);
}

int ServiceInterface::robotServiceSetRobotSafetyConfig(const RobotSafetyConfig& safetyConfig) {
  RobotDevInfo devInfo{};
  // The board revision is read first, through the facade's own dev-info method, to decide whether
  // the board takes a safety configuration at all.
  const int devInfoResult = robotServiceGetRobotDevInfoService(devInfo);
  if (devInfoResult != ErrnoSucc) {
    // Without the revision nothing is known about the board: saying 0 would report a configuration that was
    // never sent as applied.
    return devInfoResult;
  }
  // A board that does not qualify gets nothing sent, and the call still reports success.
  if (!boardTakesSafetyConfig(devInfo)) {
    return ErrnoSucc;
  }
  // If the set itself fails, its code is returned at once and no read-back is tried.
  const int setResult = m_impl->base().setRobotSafetyConfig(safetyConfig);
  if (setResult != ErrnoSucc) {
    return setResult;
  }
  // The controller is asked until what it reports equals what was sent. A failed read and a
  // mismatch both count as a failed attempt, so up to six reads are made.
  for (int attempt = 1; attempt <= kSafetyConfigReadBacks; ++attempt) {
    RobotSafetyConfig readBack{};
    if (m_impl->base().getRobotSafetyConfig(readBack) == ErrnoSucc &&
        robotSafetyConfigIsEqual(readBack, safetyConfig)) {
      return ErrnoSucc;
    }
    // No pause follows the last attempt, so a failure is reported without waiting again. The pause
    // length comes from the shared timing settings.
    if (attempt < kSafetyConfigReadBacks) {
      std::this_thread::sleep_for(ruko::timing().safetyConfigRetryPause);
    }
  }
  // Six reads without a match: the set was accepted but could not be confirmed.
  return ErrCode_Failed;
}

int ServiceInterface::robotServiceGetOrpeSafetyStatus(OrpeSafetyStatus& safetyStatus) {
  return m_impl->base().getOrpeSafetyStatus(safetyStatus);
}

// ---- Firmware, names, versions, joint offset ------------------------------------------------------------------

int ServiceInterface::robotServiceUpdateRobotBoardFirmware(update_board_firmware_cmd cmd, const void* data,
                                                           uint16_t length) {
  // length is a uint16_t, so a single block handed over here is at most 65535 bytes.
  return m_impl->base().updateRobotBoardFirmwareService(cmd, data, length);
}

int ServiceInterface::robotServiceGetBoardFirmwareUpdateResultService(bool& value) {
  return m_impl->base().getBoardFirmwareUpdateResultService(value);
}

int ServiceInterface::robotServiceGetRobotEthernetDeviceName(std::string& ethernetDeviceName) {
  return m_impl->base().getRobotEthernetDeviceNameService(ethernetDeviceName);
}

int ServiceInterface::robotServiceGetServerVersionInfo(std::string& versionInfo) {
  return m_impl->base().getServerVersionInfoService(versionInfo);
}

int ServiceInterface::robotServiceSetRobotJointOffset(RobotJointOffset& jointOffset) {
  // jointOffset is taken by non-const reference and passed on as it is.
  return m_impl->base().setRobotJointOffsetService(jointOffset);
}

// ---- Joint drive data -----------------------------------------------------------------------------------------
// Each tuning value has its fixed index in the controller's joint-parameter request.

int ServiceInterface::robotServiceGetJointCommonData(JointCommonData* jointCommonData, int size) {
  return m_impl->base().getJointCommonData(jointCommonData, size);
}

int ServiceInterface::robotServiceSetJointParam_CurrentIP(int jointID, uint16_t value) {
  // Index 0 of the joint-parameter request. The setters below differ only in the index they pass,
  // rising by one per setter up to 10 for PosDS, so a new setter needs an index not already used
  // here.
  return m_impl->base().setJointParamService(0, jointID, value);
}

int ServiceInterface::robotServiceSetJointParam_CurrentII(int jointID, uint16_t value) {
  return m_impl->base().setJointParamService(1, jointID, value);
}

int ServiceInterface::robotServiceSetJointParam_CurrentID(int jointID, uint16_t value) {
  return m_impl->base().setJointParamService(2, jointID, value);
}

int ServiceInterface::robotServiceSetJointParam_SpeedP(int jointID, uint16_t value) {
  return m_impl->base().setJointParamService(3, jointID, value);
}

int ServiceInterface::robotServiceSetJointParam_SpeedI(int jointID, uint16_t value) {
  return m_impl->base().setJointParamService(4, jointID, value);
}

int ServiceInterface::robotServiceSetJointParam_SpeedD(int jointID, uint16_t value) {
  return m_impl->base().setJointParamService(5, jointID, value);
}

int ServiceInterface::robotServiceSetJointParam_SpeedDS(int jointID, uint16_t value) {
  return m_impl->base().setJointParamService(6, jointID, value);
}

int ServiceInterface::robotServiceSetJointParam_PosP(int jointID, uint16_t value) {
  return m_impl->base().setJointParamService(7, jointID, value);
}

int ServiceInterface::robotServiceSetJointParam_PosI(int jointID, uint16_t value) {
  return m_impl->base().setJointParamService(8, jointID, value);
}

int ServiceInterface::robotServiceSetJointParam_PosD(int jointID, uint16_t value) {
  return m_impl->base().setJointParamService(9, jointID, value);
}

int ServiceInterface::robotServiceSetJointParam_PosDS(int jointID, uint16_t value) {
  return m_impl->base().setJointParamService(10, jointID, value);
}

int ServiceInterface::robotServiceJointSaveDataFlash(int jointID) {
  // A separate request: none of the setters above calls it.
  return m_impl->base().jointSaveDataFlashService(jointID);
}

// ---- Arm parameters -------------------------------------------------------------------------------------------

int ServiceInterface::robotServiceSetRobotBaseParameters(const RobotBaseParameters& baseParameters) {
  // The base and joint parameter setters and getters forward their records unchanged, and the
  // refresh below is a separate request.
  return m_impl->base().setRobotBaseParameters(baseParameters);
}

int ServiceInterface::robotServiceGetRobotBaseParameters(RobotBaseParameters& baseParameters) {
  return m_impl->base().getRobotBaseParameters(baseParameters);
}

int ServiceInterface::robotServiceSetRobotJointsParameter(const RobotJointsParameter& jointsParameter) {
  return m_impl->base().setRobotJointsParameter(jointsParameter);
}

int ServiceInterface::robotServiceGetRobotJointsParameter(RobotJointsParameter& jointsParameter) {
  return m_impl->base().getRobotJointsParameter(jointsParameter);
}

int ServiceInterface::robotServiceRefreshRobotArmParamter() {
  return m_impl->base().refreshRobotArmParamter();
}

// ---- Identification -------------------------------------------------------------------------------------------

int ServiceInterface::getDynIdentifyResultsService(std::vector<int>& paramVector) {
  return m_impl->base().getDynIdentifyResultsService(paramVector);
}
