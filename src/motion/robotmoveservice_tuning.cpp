// Motion tuning: the software joint range and the physical joint position limit, weaving, the regulate-speed
// mode, the force-control (admittance) mode and the real-time force readings. Every setting travels as a flat
// value list; the order of the values is the wire contract.
//
// No using-directive for ruko_robot_namespace here: the kinematics declares global twins of its joint range
// records, and the two would be ambiguous.
#include <algorithm>
#include <vector>

#include "codec/protoencodedecode.h"
#include "kinematics/joint_range_of_motion.h"
#include "motion/robotmoveservice.h"
#include "transport/robotcontrolservices.h"
#include "util/finite.h"
#include "util/log.h"

namespace rrn = ruko_robot_namespace;
using CMT = CommunicationMateType;
using PED = ProtoEncodeDecode;

namespace {

// The joint range list is the enable flag followed by a min/max pair for each of six joints: 1 +
// 2×6 = 13.
constexpr size_t kJointRangeValues = 13;
// Six joint velocities, six joint accelerations, then TCP velocity and TCP acceleration: 6 + 6 + 2
// = 14.
constexpr size_t kRegulateSpeedValues = 14;
// Inertia, damping and stiffness, six values each: 18.
constexpr size_t kAdmittanceValues = 18;
constexpr size_t kExploreForceValues = 2;
// A force reading is six values, copied straight into the caller's array.
constexpr size_t kRealtimeForceValues = 6;

RobotCommandType versioned(CMT::VersionedCommand command) {
  // The version code is read on every call rather than cached here, so the command type follows
  // whatever getVersionCode reports at that moment.
  return CMT::versionedCommandType(command, RobotControlServices::getVersionCode());
}

void append(std::vector<double>& values, const double* from, int count) {
  // Copies count values from from onto the end. The source array must hold at least count values.
  values.insert(values.end(), from, from + count);
}

}  // namespace

// ---- Shared paths ----------------------------------------------------------------------------------------------

int RobotMoveService::sendDoubleList(RobotCommandType type, const char* what, const char* buildFailLine,
                                     const std::vector<double>& values) {
  // A NaN or an infinity would reach the controller as a limit or a gain it cannot honour.
  if (!ruko::allFinite(values.data(), static_cast<int>(values.size()))) {
    // One bad value refuses the whole list, so nothing partial is sent. what names the calling
    // setting in the log line.
    ruko::logPrint(LL_ERROR, "sdk log: %s: every value must be finite; nothing sent.", what);
    return rrn::ErrCode_ParamError;
  }
  return m_robotBaseService->callSet(type, buildFailLine, [&values](char** data, int* size) {
    return PED::getRequest_doubleTypeValueVector(data, size, values);
  });
}

int RobotMoveService::sendIntList(RobotCommandType type, const char* buildFailLine, const std::vector<int>& values) {
  // There is no finiteness check, unlike sendDoubleList, since integer values are always finite.
  return m_robotBaseService->callSet(type, buildFailLine, [&values](char** data, int* size) {
    return PED::getRequest_intTypeValueVector(data, size, values);
  });
}

int RobotMoveService::readDoubleList(RobotCommandType type, const char* decodeFailLine, std::vector<double>& values) {
  // ErrCode_CreateRequestFailed is the code callGet is given for a failed request build. The
  // decoder fills values and reports the controller's own result through serverCode.
  return m_robotBaseService->callGet(
      type, rrn::ErrCode_CreateRequestFailed, decodeFailLine, [&values](const char* data, int size, int& serverCode) {
        return PED::resolveResponse_doubleTypeValueVector(data, size, values, serverCode);
      });
}

int RobotMoveService::readExactDoubleList(RobotCommandType type, const char* decodeFailLine, const char* what,
                                          size_t count, std::vector<double>& values) {
  const int result = readDoubleList(type, decodeFailLine, values);
  // A successful read with the wrong count becomes ErrCode_ResolveResponseFailed, though values
  // keeps what was decoded. A failed read returns its own code unchanged.
  if (result == rrn::ErrnoSucc && values.size() != count) {
    ruko::logPrint(LL_ERROR, "sdk log: %s reply holds %d values, %d expected.", what, static_cast<int>(values.size()),
                   static_cast<int>(count));
    return rrn::ErrCode_ResolveResponseFailed;
  }
  return result;
}

int RobotMoveService::readJointRange(RobotCommandType type, const char* decodeFailLine, const char* what,
                                     rrn::JointRangeOfMotion& range) {
  std::vector<double> values;
  const int result = readDoubleList(type, decodeFailLine, values);
  if (result != rrn::ErrnoSucc) return result;
  // Thirteen values are read whatever the reply holds: a shorter one would be read past its end.
  if (values.size() < kJointRangeValues) {
    ruko::logPrint(LL_ERROR, "sdk log: %s reply holds %d values, 13 expected.", what, static_cast<int>(values.size()));
    return rrn::ErrCode_ResolveResponseFailed;
  }
  // Any positive first value means enabled: 1.0 gives true, while 0.0 or -1.0 gives false.
  range.enable = values[0] > 0.0;
  for (int joint = 0; joint < 6; ++joint) {
    // Joint j takes its minimum from index 1+2j and its maximum from 2+2j. Joint 0 uses indices 1
    // and 2, joint 5 uses 11 and 12, and anything past index 12 is ignored.
    range.rangeValues[joint].minValue = values[static_cast<size_t>(1 + 2 * joint)];
    range.rangeValues[joint].maxValue = values[static_cast<size_t>(2 + 2 * joint)];
  }
  return rrn::ErrnoSucc;
}

// ---- Joint range -----------------------------------------------------------------------------------------------

int RobotMoveService::setJointRangeOfMotion(const rrn::JointRangeOfMotion& range) {
  // The list is built in the order readJointRange parses: the enable flag, then a min/max pair per
  // joint. sendDoubleList then checks every limit for finiteness.
  std::vector<double> values{range.enable ? 1.0 : 0.0};
  for (const rrn::RangeOfMotion& joint : range.rangeValues) {
    values.push_back(joint.minValue);
    values.push_back(joint.maxValue);
  }
  return sendDoubleList(CMT::CommunicationType_setJointRangeOfMotion, "setJointRangeOfMotion",
                        "sdk log: Make CommunicationType_setJointRangeOfMotion protobuf content failed.", values);
}

int RobotMoveService::getJointRangeOfMotion(rrn::JointRangeOfMotion& range) {
  return readJointRange(CMT::CommunicationType_getJointRangeOfMotion,
                        "sdk log: Resolve JointRangeOfMotion response failed.", "getJointRangeOfMotion", range);
}

int RobotMoveService::getJointPositionLimit(rrn::JointRangeOfMotion& range) {
  const int result =
      readJointRange(CMT::CommunicationType_getJointPositionLimit,
                     "sdk log: Resolve JointPositionLimit response failed.", "getJointPositionLimit", range);
  if (result != rrn::ErrnoSucc) return result;
  // A range already in force (from the login or an earlier call) is the controller's software range and wins
  // over the physical limits.
  if (!IkfuncCheckJointRangeOfMotion()) {
    ruko::logPrint(LL_WARN, "Use joint position limit(physical) as joint range of ikfunc");
    // Flattened as min, max per joint, so joint 2's pair lands at indices 4 and 5.
    double pairs[12];
    for (int joint = 0; joint < 6; ++joint) {
      pairs[2 * joint] = range.rangeValues[joint].minValue;
      pairs[2 * joint + 1] = range.rangeValues[joint].maxValue;
    }
    IkfuncSetJointRangeOfMotion(pairs);
  }
  // The physical limits are returned to the caller whether or not they were installed for the
  // inverse kinematics.
  return result;
}

// ---- Weave and regulate-speed mode -----------------------------------------------------------------------------

int RobotMoveService::setWeaveMoveParameters(const rrn::WeaveMove& weave) {
  // Wire order is enable, type, step, amplitude, hold distance, angle. The enable flag becomes 1.0
  // or 0.0 and weaveType is sent as a double.
  const std::vector<double> values{weave.weaveEnable ? 1.0 : 0.0,
                                   static_cast<double>(weave.weaveType),
                                   weave.weaveStep,
                                   weave.weaveAmplitude,
                                   weave.weaveHoldDistance,
                                   weave.weaveAngle};
  return sendDoubleList(CMT::CommunicationType_setWeaveMoveParameters, "setWeaveMoveParameters",
                        "sdk log: Make CommunicationType_setWeaveMoveParameters protobuf content failed.", values);
}

int RobotMoveService::setRegulateSpeedModeConfig(const rrn::RegulateSpeedModeParamConfig_t& config) {
  std::vector<double> values;
  append(values, config.maxJointVelocity, 6);
  append(values, config.maxJointAcceleration, 6);
  values.push_back(config.maxTcpVelocity);
  values.push_back(config.maxTcpAcceleration);
  return sendDoubleList(CMT::CommunicationType_setRegulateSpeedModeConfig, "setRegulateSpeedModeConfig",
                        "sdk log: Make CommunicationType_setRegulateSpeedModeConfig protobuf content failed.", values);
}

int RobotMoveService::getRegulateSpeedModeConfig(rrn::RegulateSpeedModeParamConfig_t& config) {
  std::vector<double> values;
  const int result = readDoubleList(CMT::CommunicationType_getRegulateSpeedModeConfig,
                                    "sdk log: Resolve RegulateSpeedModeConfig response failed.", values);
  // When the reply does not hold exactly 14 values, the read's own result is returned and config
  // is left as it was.
  if (result != rrn::ErrnoSucc || values.size() != kRegulateSpeedValues) return result;
  std::copy(values.begin(), values.begin() + 6, config.maxJointVelocity);
  std::copy(values.begin() + 6, values.begin() + 12, config.maxJointAcceleration);
  config.maxTcpVelocity = values[12];
  config.maxTcpAcceleration = values[13];
  return result;
}

int RobotMoveService::enableRegulateSpeedMode(bool enable) {
  // The flag travels as a one-element int list, 1 or 0.
  return sendIntList(CMT::CommunicationType_enableRegulateSpeedMode,
                     "sdk log: Make CommunicationType_enableRegulateSpeedMode protobuf content failed.",
                     {enable ? 1 : 0});
}

// ---- Force-control (admittance) mode ---------------------------------------------------------------------------

int RobotMoveService::enableForceControlModeService(bool enable) {
  // Unlike the regulate-speed enable, the command type here depends on the controller's version
  // code.
  return sendIntList(versioned(CMT::VersionedCommand::EnableForceControlMode),
                     "sdk log: Make CommunicationType_enableForceControlMode protobuf content failed.",
                     {enable ? 1 : 0});
}

int RobotMoveService::getForceControlModeAdmittancePatam(rrn::AdmittancePatam_t& param) {
  std::vector<double> values;
  const int result = readDoubleList(versioned(CMT::VersionedCommand::GetForceControlModeAdmittanceParam),
                                    "sdk log: Resolve AdmittancePatam response failed.", values);
  // As with the regulate-speed config, a reply that does not hold exactly 18 values returns the
  // read's result and leaves param as it was.
  if (result != rrn::ErrnoSucc || values.size() != kAdmittanceValues) return result;
  std::copy(values.begin(), values.begin() + 6, param.inertia);
  std::copy(values.begin() + 6, values.begin() + 12, param.damping);
  std::copy(values.begin() + 12, values.begin() + 18, param.stiffness);
  return result;
}

int RobotMoveService::setForceControlModeAdmittancePatam(const rrn::AdmittancePatam_t& param) {
  std::vector<double> values;
  append(values, param.inertia, 6);
  append(values, param.damping, 6);
  append(values, param.stiffness, 6);
  return sendDoubleList(
      versioned(CMT::VersionedCommand::SetForceControlModeAdmittanceParam), "setForceControlModeAdmittancePatam",
      "sdk log: Make CommunicationType_setForceControlModeAdmittancePatam protobuf content failed.", values);
}

int RobotMoveService::getForceControlModeExploreForceParam(double& forceLimit, double& distLimit) {
  std::vector<double> values;
  const int result = readExactDoubleList(versioned(CMT::VersionedCommand::GetForceControlModeExploreForceParam),
                                         "sdk log: Resolve ExploreForceParam response failed.", "ExploreForceParam",
                                         kExploreForceValues, values);
  if (result != rrn::ErrnoSucc) return result;
  // Index 0 is the force limit and index 1 the distance limit. The exact count of 2 checked above
  // guarantees both exist.
  forceLimit = values[0];
  distLimit = values[1];
  return result;
}

int RobotMoveService::setForceControlModeExploreForceParam(double forceLimit, double distLimit) {
  return sendDoubleList(versioned(CMT::VersionedCommand::SetForceControlModeExploreForceParam),
                        "setForceControlModeExploreForceParam",
                        "sdk log: Make CommunicationType_setForceControlModeExploreForceParam protobuf content failed.",
                        {forceLimit, distLimit});
}

// ---- Force readings --------------------------------------------------------------------------------------------

int RobotMoveService::getRealtimeForceDataService(double* forceData) {
  // forceData must hold at least six doubles. Only a null pointer can be detected here.
  if (forceData == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: getRealtimeForceData: null output; nothing sent.");
    return rrn::ErrCode_ParamError;
  }
  std::vector<double> values;
  const int result = readExactDoubleList(CMT::CommunicationType_getForceSensorData,
                                         "sdk log: Resolve RealtimeForceData response failed.", "RealtimeForceData",
                                         kRealtimeForceValues, values);
  if (result != rrn::ErrnoSucc) return result;
  // Exactly six values are copied, since readExactDoubleList rejected any other count.
  std::copy(values.begin(), values.end(), forceData);
  return result;
}

int RobotMoveService::getForceSensorData(rrn::ForceSensorData& data) {
  // The base service does the read. This layer only adds a log line on failure and passes the code
  // through.
  const int result = m_robotBaseService->getForceSensorData(data);
  if (result != rrn::ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: getForceSenserData error.");
  }
  return result;
}
