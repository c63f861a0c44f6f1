// Login, handshake, start-up, shut-down and logout.
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "codec/protoencodedecode.h"
#include "geometry/robotutilservice.h"
#include "transport/host_address.h"
#include "transport/robotcontrolservices.h"
#include "util/log.h"
#include "util/server_version_code.h"
#include "util/timing.h"

using namespace ruko_robot_namespace;
using PED = ProtoEncodeDecode;
using CMT = CommunicationMateType;

namespace {

// The arm the process-wide kinematics were set up from: the first successful login's, recorded together with
// S_setDhParam.
std::mutex& processArmMutex() {
  // Function-local statics are built on first use, which C++ makes thread-safe, so every
  // connection in the process shares this one mutex and this one record.
  static std::mutex mutex;
  return mutex;
}

ruko::ArmKinematics& processArm() {
  static ruko::ArmKinematics arm;
  return arm;
}

// Same model value and the same lengths in use (bit for bit: both were computed from a report the same way).
bool sameArm(const ruko::ArmKinematics& a, const ruko::ArmKinematics& b) {
  // Validity and model are compared first. The six lengths are then compared with ==, so any
  // difference, however small, counts as another arm.
  if (a.isValid() != b.isValid() || a.robotType() != b.robotType()) return false;
  const RobotDhPara x = a.dhPara();
  const RobotDhPara y = b.dhPara();
  return x.A3 == y.A3 && x.A4 == y.A4 && x.D1 == y.D1 && x.D2 == y.D2 && x.D5 == y.D5 && x.D6 == y.D6;
}

}  // namespace

int RobotControlServices::getVersionCode() {
  return ruko::serverVersionCode();
}

int RobotControlServices::loginService(const char* host, int port, const std::string& userName,
                                       const std::string& password, RobotType& robotType, RobotDhPara& robotDhPara) {
  // A null host is refused before any stored failure is cleared.
  if (host == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: Login service: null host.");
    return ErrCode_ParamError;
  }
  // Clears the previous attempt's failure, so loginFailureReason and loginRefused describe only
  // this login.
  setLoginFailure(ErrnoSucc, std::string(), false);
  // Once per login: a host name becomes the address it has now, so every reconnect of this login goes there.
  std::string address;
  std::string reason;
  if (!ruko::resolveIpv4Host(host, address, reason)) {
    ruko::logPrint(LL_ERROR, "sdk log: Login service: cannot resolve host %s: %s", host, reason.c_str());
    setLoginFailure(ErrCode_ParamError, "cannot resolve host " + std::string(host) + ": " + reason, false);
    return ErrCode_ParamError;
  }
  setServerIP(address);
  setServerPort(port);
  if (connectRobotServer() != ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: Login service connect server failed.");
    // A zero error number adds nothing to the reason. ECONNREFUSED also appends the hint about
    // what should be listening there.
    const int error = lastConnectError();
    std::string why = "cannot connect to " + address + ":" + std::to_string(port);
    if (error != 0) why += ": " + std::system_category().message(error);
    if (error == ECONNREFUSED) why += " (is the controller, or ruko-sim, running there?)";
    setLoginFailure(ErrCode_ConnectSocketFailed, why, false);
    return ErrCode_ConnectSocketFailed;
  }
  ruko::logPrint(LL_INFO, "sdk log: Connect robot server success.");

  char* body = nullptr;
  int length = 0;
  // On a build failure, whatever the codec allocated is freed here with delete[].
  if (!PED::getRequest_login(&body, &length, userName, password)) {
    delete[] body;
    ruko::logPrint(LL_ERROR, "sdk log: Make login protobuf content failed.");
    return ErrCode_CreateRequestFailed;
  }
  CommunicationResponse response;
  int result = requestServiceGetResponseContentMode(CMT::CommunicationType_Login, body, length, response);
  if (result != ErrnoSucc) {
    // Any other failure code returns without a recorded reason, so loginFailureReason gives an
    // empty string for it.
    if (result == ErrCode_SocketDisconnect || result == ErrCode_RequestTimeout) {
      // Something accepted the connection but did not answer the login as the controller does (it closed the
      // link, went silent or sent what is not a packet): most likely a port of another service, such as
      // ruko-sim's control channel on the port after the controller's.
      setLoginFailure(result,
                      "the server at " + address + ":" + std::to_string(port) +
                          " did not answer the login as the controller does (is this the controller's port?)",
                      false);
    }
    return result;
  }
  int serverCode = 0;
  // The login reply carries the robot type and DH parameters. A reply that cannot be decoded fails
  // the login with no recorded reason.
  if (!PED::resolveResponse_DhParam(response.m_textPtr, response.m_textLength, robotType, robotDhPara, serverCode)) {
    ruko::logPrint(LL_ERROR, "sdk log: resolveResponse_DhParam  error.");
    return ErrCode_ResolveResponseFailed;
  }
  if (serverCode != 0) {
    // The connection stays open; the caller ends it with logout.
    setLoginFailure(ErrCode_Failed, "login refused: user name or password", true);
    ruko::logPrint(LL_ERROR, "sdk log: login failed.");
    return ErrCode_Failed;
  }
  // Runs only for an accepted login, before the version and calibration reads, which rely on this
  // connection's arm.
  adoptArm(robotType, robotDhPara);
  ruko::logPrint(LL_INFO, "sdk log: login  success.");

  // From here on nothing changes the login's result.
  std::string versionText;
  // This controller's code for its own calibration report; the process-wide one when it cannot be read.
  int versionCode = ruko::serverVersionCode();
  // A failed version read or unparsable text leaves versionCode at the process-wide value. A
  // parsed code both updates the process-wide one and becomes this arm's.
  if (getServerVersionInfoService(versionText) != ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: getServerVersionInfoService FAILED");
  } else {
    int code = 0;
    if (ruko::parseServerVersionText(versionText, code)) {
      ruko::setServerVersionCode(code);
      versionCode = code;
    }
  }
  // installArmCalibration reads this value, so it must be stored before fetchBaseParameters runs.
  m_armVersionCode = versionCode;
  // After the version: the calibration parameters are read in the form the version chooses.
  fetchBaseParameters(ruko::timing().loginBaseParamRetryPause);

  // Each 360-degree flag is read separately. A failed read is only logged, leaves the process-wide
  // setting as it was and does not fail the login.
  bool flag = false;
  if (getJoint6Rotate360EnableFlag(flag) == ErrnoSucc) {
    RobotUtilService::setJoint6Rot360(flag);
    ruko::logPrint(LL_INFO, "sdk log: login completed, set joint6 retate 360 falg success. joint6Rot360Enable=%d",
                   flag ? 1 : 0);
  } else {
    ruko::logPrint(LL_FATAL, "sdk log: login completed, get joint6 retate 360 falg failed.");
  }
  flag = false;
  if (getJoint1Rotate360EnableFlag(flag) == ErrnoSucc) {
    RobotUtilService::setJoint1Rot360(flag);
    ruko::logPrint(LL_INFO, "sdk log: login completed, set joint1 retate 360 falg success. joint1Rot360Enable=%d",
                   flag ? 1 : 0);
  } else {
    ruko::logPrint(LL_FATAL, "sdk log: login completed, get joint1 retate 360 falg failed.");
  }
  return ErrnoSucc;
}

// Returns at once when the existence query fails or reports no real robot. Attempts where the
// diagnosis fails or arm power is off only pause. With power on, a successful read installs the
// parameters and returns; a failed read on the last attempt installs default-constructed ones
// instead. If power never comes on, nothing is installed.
void RobotControlServices::fetchBaseParameters(std::chrono::milliseconds pause) {
  bool exist = false;
  if (getIsRealRobotExist(exist) != ErrnoSucc || !exist) {
    return;
  }
  for (int attempt = 0; attempt < BASE_PARAMETER_TRIES; ++attempt) {
    RobotDiagnosis diagnosis{};
    if (getRobotDiagnosisInfo(diagnosis) != ErrnoSucc || !diagnosis.armPowerStatus) {
      std::this_thread::sleep_for(pause);
      continue;
    }
    RobotBaseParameters param{};
    if (getRobotBaseParameters(param) == ErrnoSucc) {
      installArmCalibration(param.kinematicsParam);
      ruko::logPrint(LL_INFO, "sdk log: startup completed, set robot base param succ.");
      return;
    }
    ruko::logPrint(LL_FATAL, "sdk log: startup completed, get robot base parameter failed. retry count=%d", attempt);
    if (attempt == BASE_PARAMETER_TRIES - 1) {
      ruko::logPrint(LL_INFO, "sdk log: set base parameters to default values ");
      installArmCalibration(RobotKinematicsParameters{});
    }
    std::this_thread::sleep_for(pause);
  }
}

// Works on a snapshot of this connection's kinematics. With no arm adopted yet, the report goes
// only to the process-wide service. For the first login's arm it goes to both, and for a different
// arm only to this connection's copy, rebuilt with withCalibration and the stored version code.
void RobotControlServices::installArmCalibration(const RobotKinematicsParameters& param) {
  const ruko::ArmKinematics current = armKinematics();
  bool processWide = true;
  if (current.isValid()) {
    std::lock_guard<std::mutex> lock(processArmMutex());
    // Another model's calibration deltas on the process-wide arm would give that arm plainly wrong poses: an
    // arm that differs from the process-wide one keeps its calibration in its own kinematics only.
    processWide = sameArm(current, processArm());
  }
  // A refused report (a delta that is not finite) has its line from the process-wide install.
  if (processWide && RobotUtilService::setRobotSystemCalibParam(param) != ErrnoSucc) return;
  // If the process-wide install refuses the report, this connection's kinematics are left
  // unchanged as well.
  if (!current.isValid()) return;
  ruko::ArmKinematics calibrated = current.withCalibration(param, m_armVersionCode.load());
  // A calibrated result that is not valid is dropped, keeping the current kinematics.
  if (!calibrated.isValid()) return;
  std::lock_guard<std::mutex> lock(m_armKinematicsMutex);
  m_armKinematics = std::move(calibrated);
}

// The connection's kinematics are always replaced by a fresh arm built from the type and DH
// parameters. This drops any calibration installed earlier on this object until
// fetchBaseParameters installs it again.
void RobotControlServices::adoptArm(RobotType robotType, const RobotDhPara& robotDhPara) {
  ruko::ArmKinematics arm(static_cast<int>(robotType), robotDhPara);
  bool first = false;
  ruko::ArmKinematics kept;
  {
    // The flag and the record change together: a concurrent login sees both or neither.
    std::lock_guard<std::mutex> lock(processArmMutex());
    // exchange returns the old flag, so exactly one adoption in the process sees false and records
    // its arm. Later adoptions copy the recorded arm so the comparison can run outside the lock.
    first = !S_setDhParam.exchange(true);
    if (first) {
      processArm() = arm;
    } else {
      kept = processArm();
    }
  }
  if (first) {
    // Only the first adoption sets the process-wide DH parameters, and it does so outside the
    // record's lock.
    RobotUtilService::setRobotDhParam(static_cast<int>(robotType), robotDhPara);
    ruko::logPrint(LL_INFO, "sdk log: set dhparam success. type:%d, DhParam:%f,%f,%f,%f,%f,%f",
                   static_cast<int>(robotType), robotDhPara.A3, robotDhPara.A4, robotDhPara.D1, robotDhPara.D2,
                   robotDhPara.D5, robotDhPara.D6);
  } else if (!sameArm(arm, kept)) {
    // The process-wide kinematics stay with the first arm: the static services (and everything built on them)
    // would silently compute this arm's poses with another model.
    const RobotDhPara k = kept.dhPara();
    ruko::logPrint(LL_WARN,
                   "sdk log: this arm (type:%d %s, DhParam:%f,%f,%f,%f,%f,%f) differs from the process-wide "
                   "kinematics, which keep type:%d %s, DhParam:%f,%f,%f,%f,%f,%f; use this connection's "
                   "kinematics() for this arm.",
                   static_cast<int>(robotType), arm.modelName().c_str(), robotDhPara.A3, robotDhPara.A4, robotDhPara.D1,
                   robotDhPara.D2, robotDhPara.D5, robotDhPara.D6, kept.robotType(), kept.modelName().c_str(), k.A3,
                   k.A4, k.D1, k.D2, k.D5, k.D6);
  }
  std::lock_guard<std::mutex> lock(m_armKinematicsMutex);
  m_armKinematics = std::move(arm);
}

// Returns a copy taken under the lock, so callers keep a consistent snapshot while a login or
// calibration replaces the member.
ruko::ArmKinematics RobotControlServices::armKinematics() const {
  std::lock_guard<std::mutex> lock(m_armKinematicsMutex);
  return m_armKinematics;
}

int RobotControlServices::getJoint6Rotate360EnableFlag(bool& value) {
  return callGet(
      CMT::CommunicationType_getEnableJoint6Rot360Flag, ErrCode_CreateRequestFailed,
      "sdk log: Resolve getEnableJoint6Rot360Flag response failed.",
      [&value](const char* d, int s, int& code) { return PED::resolveResponse_isRealRobotExist(d, s, value, code); });
}

int RobotControlServices::getJoint1Rotate360EnableFlag(bool& value) {
  return callGet(
      CMT::CommunicationType_getEnableJoint1Rot360Flag, ErrCode_CreateRequestFailed,
      "sdk log: Resolve getEnableJoint1Rot360Flag response failed.",
      [&value](const char* d, int s, int& code) { return PED::resolveResponse_isRealRobotExist(d, s, value, code); });
}

// Maps the wait's three outcomes to return codes. Signalled is success, and a lost connection is
// ErrCode_SocketDisconnect whatever timeoutCode says. A timeout logs timeoutLine and returns
// timeoutCode; payload is handed to the wait unchanged and may be null.
int RobotControlServices::waitForDone(ruko::DoneSignal& signal, const ruko::DoneSignal::Mark& mark,
                                      std::chrono::milliseconds wait, int* payload, const char* timeoutLine,
                                      int timeoutCode) {
  switch (signal.waitAfter(mark, std::chrono::steady_clock::now() + wait, payload)) {
    case ruko::DoneSignal::Outcome::Signalled:
      return ErrnoSucc;
    case ruko::DoneSignal::Outcome::Disconnected:
      ruko::logPrint(LL_ERROR, "sdk log: The connection was lost while waiting for the controller's done event.");
      return ErrCode_SocketDisconnect;
    case ruko::DoneSignal::Outcome::TimedOut:
      break;
  }
  ruko::logPrint(LL_ERROR, "%s", timeoutLine);
  return timeoutCode;
}

// The kind mutex is held across both send and wait, so a second caller of the same kind blocks
// until the first's wait ends, for up to the wait time. A send failure returns its code without
// waiting.
template <class Send>
int RobotControlServices::requestAndWaitForDone(std::mutex& kind, ruko::DoneSignal& done, Send&& send,
                                                std::chrono::milliseconds wait, int* payload, const char* timeoutLine,
                                                int timeoutCode) {
  std::lock_guard<std::mutex> lock(kind);
  // Marked before sending: a done event that overtakes the reply still counts.
  const ruko::DoneSignal::Mark mark = done.mark();
  const int result = send();
  if (result != ErrnoSucc) {
    return result;
  }
  return waitForDone(done, mark, wait, payload, timeoutLine, timeoutCode);
}

int RobotControlServices::robotHandShakeService(bool isBlock) {
  const auto send = [this] { return callSet(CMT::CommunicationType_RobotHandShake); };
  // When not blocking, the handshake is only sent; the success flag is left untouched.
  if (!isBlock) {
    return send();
  }
  int succeeded = 0;
  const int result = requestAndWaitForDone(
      m_robotHandShakeFinishMutex, m_intake.handshakeDone(), send, ruko::timing().handshakeWait, &succeeded,
      "sdk log: Wait shutDown Done signal timeout.", ErrCode_MotionRelatedVariableError);
  if (result != ErrnoSucc) {
    return result;
  }
  // The flag is updated only when the done event arrived, and its payload decides it. For example,
  // payload 0 stores false and returns ErrCode_ResponseReturnError.
  m_robotHandShakeSuccFlag.store(succeeded != 0);
  return succeeded != 0 ? ErrnoSucc : ErrCode_ResponseReturnError;
}

int RobotControlServices::robotStartupService(const RobotTcpParam& tcpParam, uint8_t collisionClass, bool readPose,
                                              bool staticCollisionDetect, int maxAcc, ROBOT_SERVICE_STATE& result,
                                              bool IsBolck) {
  // The body is built before the blocking choice, so both modes send the same request.
  char* body = nullptr;
  int length = 0;
  if (!PED::getRequest_robotStartup(&body, &length, tcpParam, collisionClass, readPose, staticCollisionDetect,
                                    maxAcc)) {
    delete[] body;
    ruko::logPrint(LL_ERROR, "sdk log: Make setTcpParam protobuf content failed.");
    return ErrCode_CreateRequestFailed;
  }
  const auto send = [&] {
    return requestServiceOnlyCheckSendResultMode(CMT::CommunicationType_RobotStartup, body, length);
  };
  if (!IsBolck) {
    return send();
  }
  int state = ROBOT_SERVICE_READY;
  const int ret =
      requestAndWaitForDone(m_startupDoneMutex, m_intake.startupDone(), send, ruko::timing().startupWait, &state,
                            "sdk log: Wait StartupDone signal timeout.", ErrCode_RequestRelatedVariableError);
  if (ret != ErrnoSucc) {
    return ret;
  }
  // Only a signalled start-up records its state and re-reads the calibration, this time with the
  // start-up retry pause. In non-blocking mode and on a failed wait, result is left unchanged.
  m_robotStartupDoneResult.store(state);
  result = static_cast<ROBOT_SERVICE_STATE>(state);
  fetchBaseParameters(ruko::timing().startupBaseParamRetryPause);
  return ErrnoSucc;
}

int RobotControlServices::robotShutdownService(bool IsBolck) {
  const auto send = [this] { return callSet(CMT::CommunicationType_RobotShutdown); };
  if (!IsBolck) {
    return send();
  }
  return requestAndWaitForDone(m_shutDownDoneMutex, m_intake.shutdownDone(), send, ruko::timing().shutdownWait, nullptr,
                               "sdk log: Wait shutDown Done signal timeout.", ErrCode_Failed);
}

// The stored failure, including the refusal flag, is cleared after disconnecting, so the last
// login's reason does not outlive logout.
int RobotControlServices::logoutService() {
  disconnectRobotServer();
  setLoginFailure(ErrnoSucc, std::string(), false);
  return ErrnoSucc;
}

void RobotControlServices::setLoginFailure(int code, const std::string& reason, bool refused) {
  std::lock_guard<std::mutex> lock(m_refusalMutex);
  m_loginFailureCode = code;
  m_loginFailureReason = reason;
  m_loginRefused = refused;
}

// A reason is returned only for the code it was recorded with. After a refused login,
// loginFailureReason(ErrCode_Failed) gives "login refused: user name or password", while any other
// code, or ErrnoSucc, gives an empty string.
std::string RobotControlServices::loginFailureReason(int code) const {
  std::lock_guard<std::mutex> lock(m_refusalMutex);
  return code != ErrnoSucc && code == m_loginFailureCode ? m_loginFailureReason : std::string();
}

bool RobotControlServices::loginRefused() const {
  std::lock_guard<std::mutex> lock(m_refusalMutex);
  return m_loginRefused;
}

// Only forwards the local disconnect to the intake; the login failure record is left as it is.
void RobotControlServices::localDisconnectProcess() {
  m_intake.localDisconnect();
}
