// The facade's motion tuning and force-control families, and the limit setup that ends every successful
// login: the controller's joint range becomes the range of the local inverse kinematics.
//
// No using-directive for ruko_robot_namespace here: the kinematics declares global twins of its joint range
// records, and the two would be ambiguous.
#include <thread>

#include "facade/serviceinterface_impl.h"
#include "kinematics/joint_range_of_motion.h"
#include "ruko_sdk/serviceinterface.h"
#include "util/log.h"
#include "util/timing.h"

namespace rrn = ruko_robot_namespace;

// ---- Post-login limits ---------------------------------------------------------------------------------------

int ServiceInterface::Impl::afterLogin(bool longForm) {
  if (longForm) {
    // The MoveP joint range for the track-file service; the track checks fall back to their own range when
    // it cannot be read, so its result is not the login's.
    tarvek().safeLimitParamInit();
  }
  rrn::JointRangeOfMotion range{};  // disabled: a failed read leaves it so
  const int result = move().getJointRangeOfMotion(range);
  bool installed = false;
  if (range.enable) {
    double pairs[12];
    for (int joint = 0; joint < 6; ++joint) {
      pairs[2 * joint] = range.rangeValues[joint].minValue;
      pairs[2 * joint + 1] = range.rangeValues[joint].maxValue;
    }
    // A range the kinematics refuses (a bound not finite, a minimum not below its maximum) is not in force,
    // and the line below must not say it is.
    installed = IkfuncSetJointRangeOfMotion(pairs);
    if (installed) {
      ruko::logPrint(LL_INFO,
                     "Joint safety range from rukoserver: [%f,%f], [%f,%f], [%f,%f], [%f,%f], [%f,%f], [%f,%f]",
                     pairs[0], pairs[1], pairs[2], pairs[3], pairs[4], pairs[5], pairs[6], pairs[7], pairs[8], pairs[9],
                     pairs[10], pairs[11]);
    }
  }
  if (!installed) {
    ruko::logPrint(LL_INFO, "Joint safety range from rukoserver is invalid");
  }
  return result;
}

// ---- Motion tuning -------------------------------------------------------------------------------------------

int ServiceInterface::robotServiceSetJointRangeOfMotion(const rrn::JointRangeOfMotion& rangeOfMotion) {
  return m_impl->move().setJointRangeOfMotion(rangeOfMotion);
}

int ServiceInterface::robotServiceGetJointRangeOfMotion(rrn::JointRangeOfMotion& rangeOfMotion) {
  return m_impl->move().getJointRangeOfMotion(rangeOfMotion);
}

int ServiceInterface::robotServiceGetJointPositionLimit(rrn::JointRangeOfMotion& rangeOfMotion) {
  return m_impl->move().getJointPositionLimit(rangeOfMotion);
}

int ServiceInterface::robotServiceSetWeaveMoveParameters(const rrn::WeaveMove& weaveMove) {
  return m_impl->move().setWeaveMoveParameters(weaveMove);
}

int ServiceInterface::robotServiceSetRegulateSpeedModeParam(const rrn::RegulateSpeedModeParamConfig_t& param) {
  return m_impl->move().setRegulateSpeedModeConfig(param);
}

int ServiceInterface::robotServiceGetRegulateSpeedModeParam(rrn::RegulateSpeedModeParamConfig_t& param) {
  return m_impl->move().getRegulateSpeedModeConfig(param);
}

int ServiceInterface::robotServiceEnableRegulateSpeedMode(bool enable) {
  return m_impl->move().enableRegulateSpeedMode(enable);
}

int ServiceInterface::robotServicEnableForceControlModeService(bool enable) {
  return m_impl->move().enableForceControlModeService(enable);
}

int ServiceInterface::robotServiceGetForceControlModeAdmittancePatam(rrn::AdmittancePatam_t& param) {
  return m_impl->move().getForceControlModeAdmittancePatam(param);
}

int ServiceInterface::robotServiceSetForceControlModeAdmittancePatam(const rrn::AdmittancePatam_t& param) {
  return m_impl->move().setForceControlModeAdmittancePatam(param);
}

int ServiceInterface::robotServiceGetForceControlModeExploreForceParam(double& forceLimit, double& distLimit) {
  return m_impl->move().getForceControlModeExploreForceParam(forceLimit, distLimit);
}

int ServiceInterface::robotServiceSetForceControlModeExploreForceParam(double forceLimit, double distLimit) {
  return m_impl->move().setForceControlModeExploreForceParam(forceLimit, distLimit);
}

int ServiceInterface::robotServiceGetRealtimeForceData(double* forceData) {
  return m_impl->move().getRealtimeForceDataService(forceData);
}

// ---- Force sensor and force control --------------------------------------------------------------------------

int ServiceInterface::robotServerGetToolForceSensorData(rrn::ForceSensorData& data) {
  return m_impl->move().getForceSensorData(data);
}

int ServiceInterface::robotServiceEnableForceControlPlan(bool enableFlag) {
  // The one-second pause before the switch is part of the call's contract. Only the caller's thread waits, with
  // no lock held, so other requests of this facade go on meanwhile.
  std::this_thread::sleep_for(ruko::timing().forceControlPlanWait);
  return m_impl->force().EnableForceControlPlan(enableFlag);
}

int ServiceInterface::robotServiceSetForceDeviation(double* data) {
  return m_impl->force().SetForceDeviation(data);
}

int ServiceInterface::robotServiceSetForceMaxValue(double* data) {
  return m_impl->force().SetForceMaxValue(data);
}

int ServiceInterface::robotServiceSetForceControlStiffness(double* data) {
  return m_impl->force().SetForceControlStiffness(data);
}

int ServiceInterface::robotServiceSetForceControlDamp(double* data) {
  return m_impl->force().SetForceControlDamp(data);
}

int ServiceInterface::robotServiceSetForceControlMass(double* data) {
  return m_impl->force().SetForceControlMass(data);
}

int ServiceInterface::robotServiceForceControlCalibrationZero() {
  return m_impl->force().forceControlCalibrationZero();
}
