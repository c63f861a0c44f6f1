/*
 * Sends three force-control requests through the RobotControlServices given at construction:
 * enabling the force-controlled plan, setting one attribute, and zeroing the calibration. The
 * enable travels as a one-element int list, an attribute as its type number followed by six
 * doubles, and zeroing has no body.
 */
#include "peripheral/forcecontrol.h"

#include <vector>

#include "codec/protoencodedecode.h"
#include "transport/robotcontrolservices.h"
#include "util/finite.h"
#include "util/log.h"

using namespace ruko_robot_namespace;
using CMT = CommunicationMateType;
using PED = ProtoEncodeDecode;

// The pointer is only stored. Every request goes through it, so it must be non-null and stay valid
// while this object sends.
ForceControl::ForceControl(RobotControlServices* base) : m_robotBaseService(base) {}

int ForceControl::EnableForceControlPlan(bool enableFlag) {
  const std::vector<int> values{enableFlag ? 1 : 0};
  return m_robotBaseService->callSet(
      CMT::CommunicationType_EnableForceControlPlan, "sdk log: Make EnableForceControlPlan protobuf content failed.",
      [&values](char** data, int* size) { return PED::getRequest_intTypeValueVector(data, size, values); });
}

// data must hold six values. type is sent as given, without a range check.
int ForceControl::SetForceControlAttributes(int type, const double* data) {
  if (data == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: SetForceControlAttributes: attribute %d without values; nothing sent.", type);
    return ErrCode_ParamError;
  }
  // A NaN or an infinity would become a gain or a limit of the force-controlled plan.
  if (!ruko::allFinite(data, 6)) {
    ruko::logPrint(LL_ERROR,
                   "sdk log: SetForceControlAttributes: attribute %d holds a value that is not finite; "
                   "nothing sent.",
                   type);
    return ErrCode_ParamError;
  }
  // For example, type 2 with six values becomes a seven-value list: 2.0 followed by data[0] to
  // data[5].
  std::vector<double> values{static_cast<double>(type)};
  values.insert(values.end(), data, data + 6);
  return m_robotBaseService->callSet(
      CMT::CommunicationType_SetForceControlAttributes,
      "sdk log: Make SetForceControlAttributes protobuf content failed.",
      [&values](char** body, int* size) { return PED::getRequest_doubleTypeValueVector(body, size, values); });
}

int ForceControl::forceControlCalibrationZero() {
  return m_robotBaseService->callSet(CMT::CommunicationType_ForceControlCalibrationZero);
}
