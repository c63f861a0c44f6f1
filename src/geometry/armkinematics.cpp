// One arm's own kinematics: an immutable parameter set of its own, run through the same services as the
// process-wide kinematics (RobotUtilService's explicit-parameter forms).
//
// Hazard: this file sees both the public records and the kinematics' global twins; public records are always
// spelled rn::, never through a using-directive.

#include <utility>

#include "geometry/arm_kinematics_model.h"
#include "geometry/robotutilservice.h"
#include "kinematics/arm_model.h"
#include "kinematics/ikfunc.h"
#include "kinematics/model_selection.h"
#include "kinematics/robot_models.h"
#include "ruko_sdk/arm_kinematics.h"
#include "util/finite.h"
#include "util/log.h"

namespace rn = ruko_robot_namespace;

namespace ruko {

// The six public min/max pairs and the enable flag are copied first, so `out` is filled even when
// the call returns false. Bounds are checked only when the range is enabled. firstInvalidJoint
// gives a zero-based index or a negative value, and the log adds one: a bad bound at index 2
// prints as joint3.
bool armRangeFromPublic(const rn::JointRangeOfMotion& range, JointRangeOfMotion& out, const char* operation) {
  out.enable = range.enable;
  for (int j = 0; j < 6; ++j) {
    out.rangeValues[j] = RangeOfMotion{range.rangeValues[j].minValue, range.rangeValues[j].maxValue};
  }
  // A disabled range is never checked, so its bounds may hold anything; -1 stands for no bad
  // joint.
  const int bad = out.enable ? firstInvalidJoint(out) : -1;
  if (bad >= 0) {
    logPrint(LL_ERROR, "sdk log: ArmKinematics::%s: joint range of joint%d (%f, %f) is not usable.", operation, bad + 1,
             out.rangeValues[bad].minValue, out.rangeValues[bad].maxValue);
    return false;
  }
  return true;
}

namespace {

// The range of the overloads that take none: disabled, so no solution is filtered or expanded (the bounds
// of a disabled range are never read).
const rn::JointRangeOfMotion& noJointRange() {
  // The record is value-initialized, so its enable flag is false and its bounds are zero. It is
  // built once, on first use, and shared by every overload that takes no range.
  static const rn::JointRangeOfMotion range{};
  return range;
}

// This logs and returns false when the parameters have no closed-form kinematics. Each caller
// turns false into its own code: ErrCode_FkFailed for forward kinematics and the Jacobian,
// ErrCode_IkFailed for inverse kinematics.
bool analytic(const KinematicParams& params, const char* name, const char* operation) {
  if (!params.k_series_robot) {
    logPrint(LL_ERROR, "sdk log: ArmKinematics::%s: model %s has no closed-form kinematics.", operation, name);
  }
  return params.k_series_robot;
}

}  // namespace

// The object holds no model. isValid is false, and every operation that goes through usable() logs
// and returns ErrCode_ParamError.
ArmKinematics::ArmKinematics() = default;

// The snapshot is shared and const, so every copy of this object reads one parameter set and none
// can change it.
ArmKinematics::ArmKinematics(std::shared_ptr<const Model> model) : m_model(std::move(model)) {}

// An unknown type only logs, and m_model stays null; callers find this through isValid(). The
// stored type is the table's value, not the argument.
ArmKinematics::ArmKinematics(int robotType) {
  const RobotModelInfo* info = findRobotModel(robotType);
  if (info == nullptr) {
    logPrint(LL_ERROR, "sdk log: ArmKinematics: no arm model %d.", robotType);
    return;
  }
  auto model = std::make_shared<Model>();
  model->robotType = info->value;
  model->name = info->name;
  selectModel(model->params, robotType);
  m_model = std::move(model);
}

// The name lookup hands off to the type constructor by assignment. An unknown name leaves the
// object empty, as an unknown type does.
ArmKinematics::ArmKinematics(const std::string& modelName) {
  const RobotModelInfo* info = findRobotModelByName(modelName);
  if (info == nullptr) {
    logPrint(LL_ERROR, "sdk log: ArmKinematics: no arm model named %s.", modelName.c_str());
    return;
  }
  *this = ArmKinematics(info->value);
}

// This builds the model from a type with caller-given link lengths.
ArmKinematics::ArmKinematics(int robotType, const rn::RobotDhPara& dhPara) {
  const RobotModelInfo* info = findRobotModel(robotType);
  if (info == nullptr) {
    logPrint(LL_ERROR, "sdk log: ArmKinematics: no arm model %d.", robotType);
    return;
  }
  auto model = std::make_shared<Model>();
  model->robotType = info->value;
  model->name = info->name;
  // The model is kept only if this flag is still true after selectModelWithLengths.
  bool finite = true;
  selectModelWithLengths(model->params, robotType, dhPara.A3, dhPara.A4, dhPara.D1, dhPara.D2, dhPara.D5, dhPara.D6,
                         finite);
  // A length that is not finite discards the partly built model: all six lengths are logged and
  // the object stays empty.
  if (!finite) {
    logPrint(LL_ERROR, "sdk log: ArmKinematics: lengths of %s not usable: %f,%f,%f,%f,%f,%f", info->name, dhPara.A3,
             dhPara.A4, dhPara.D1, dhPara.D2, dhPara.D5, dhPara.D6);
    return;
  }
  // The model is published only after every check, so a failed build never leaves a half-filled
  // model in the object.
  m_model = std::move(model);
}

// Copies share one const Model. A moved-from object holds a null shared_ptr, so it is invalid
// afterwards.
ArmKinematics::ArmKinematics(const ArmKinematics& other) = default;
ArmKinematics& ArmKinematics::operator=(const ArmKinematics& other) = default;
ArmKinematics::ArmKinematics(ArmKinematics&& other) noexcept = default;
ArmKinematics& ArmKinematics::operator=(ArmKinematics&& other) noexcept = default;
ArmKinematics::~ArmKinematics() = default;

// Every public operation calls this first. It logs once with the operation's name and returns null
// for an empty object.
const ArmKinematics::Model* ArmKinematics::usable(const char* operation) const {
  if (!m_model) logPrint(LL_ERROR, "sdk log: ArmKinematics::%s: the object holds no arm model.", operation);
  return m_model.get();
}

// This returns a new object, or an empty one on any failure. The receiver never changes, because
// its model is copied before installCalibration writes to the copy.
ArmKinematics ArmKinematics::withCalibration(const rn::RobotKinematicsParameters& param, int versionCode) const {
  const Model* model = usable("withCalibration");
  if (model == nullptr) return ArmKinematics();
  const RobotSystemParamCalib_S calib = calibrationFromReport(param, versionCode);
  // A non-finite delta is rejected before any copy is made.
  if (!calibrationFinite(calib)) {
    logPrint(LL_ERROR, "sdk log: ArmKinematics::withCalibration: a calibration delta is not finite.");
    return ArmKinematics();
  }
  auto next = std::make_shared<Model>(*model);
  installCalibration(next->params, calib);
  return ArmKinematics(std::move(next));
}

bool ArmKinematics::isValid() const {
  return m_model != nullptr;
}

// An empty object reports -1 here and an empty name below.
int ArmKinematics::robotType() const {
  return m_model ? m_model->robotType : -1;
}

std::string ArmKinematics::modelName() const {
  return m_model ? m_model->name : "";
}

bool ArmKinematics::isAnalytic() const {
  return m_model && m_model->params.k_series_robot;
}

bool ArmKinematics::isCalibrated() const {
  return m_model && m_model->params.dh_real;
}

// An empty object returns all six lengths as zero, from the value-initialized record.
rn::RobotDhPara ArmKinematics::dhPara() const {
  rn::RobotDhPara out{};
  if (m_model) getDhPara(m_model->params, out.A3, out.A4, out.D1, out.D2, out.D5, out.D6, nullptr);
  return out;
}

// The checks run in a fixed order: a missing model gives ErrCode_ParamError, then a model without
// closed form gives ErrCode_FkFailed. Only after both does robotFk see the angles.
int ArmKinematics::forwardKinematics(const double* jointAngle, int size, rn::wayPoint_S& wayPoint) const {
  const Model* model = usable("forwardKinematics");
  if (model == nullptr) return rn::ErrCode_ParamError;
  if (!analytic(model->params, model->name, "forwardKinematics")) return rn::ErrCode_FkFailed;
  return RobotUtilService::robotFk(model->params, jointAngle, size, wayPoint);
}

int ArmKinematics::inverseKinematics(const double* referenceJointAngle, const rn::Pos& position, const rn::Ori& ori,
                                     rn::wayPoint_S& wayPoint) const {
  // The overload without a range passes the disabled range, so no solution is filtered.
  return inverseKinematics(referenceJointAngle, position, ori, noJointRange(), wayPoint);
}

int ArmKinematics::inverseKinematics(const double* referenceJointAngle, const rn::Pos& position, const rn::Ori& ori,
                                     const rn::JointRangeOfMotion& range, rn::wayPoint_S& wayPoint) const {
  const Model* model = usable("inverseKinematics");
  if (model == nullptr) return rn::ErrCode_ParamError;
  JointRangeOfMotion internalRange{};
  // The range is checked before the closed-form test, so a bad enabled range reports
  // ErrCode_ParamError even on a model that has no closed form.
  if (!armRangeFromPublic(range, internalRange, "inverseKinematics")) return rn::ErrCode_ParamError;
  if (!analytic(model->params, model->name, "inverseKinematics")) return rn::ErrCode_IkFailed;
  // ArmModel pairs the arm's parameters with this call's range, so the range applies to this call
  // alone.
  return RobotUtilService::robotIk(ArmModel{model->params, internalRange}, referenceJointAngle, position, ori,
                                   wayPoint);
}

// All solutions, with the disabled range, so none is removed by joint bounds.
int ArmKinematics::inverseKinematicsAll(const rn::Pos& position, const rn::Ori& ori, IkSolutions& solutions) const {
  return inverseKinematicsAll(position, ori, noJointRange(), solutions);
}

int ArmKinematics::inverseKinematicsAll(const rn::Pos& position, const rn::Ori& ori,
                                        const rn::JointRangeOfMotion& range, IkSolutions& solutions) const {
  const Model* model = usable("inverseKinematicsAll");
  if (model == nullptr) return rn::ErrCode_ParamError;
  JointRangeOfMotion internalRange{};
  if (!armRangeFromPublic(range, internalRange, "inverseKinematicsAll")) return rn::ErrCode_ParamError;
  if (!analytic(model->params, model->name, "inverseKinematicsAll")) return rn::ErrCode_IkFailed;
  // robotIk fills both the solution array and its count inside `solutions`.
  return RobotUtilService::robotIk(ArmModel{model->params, internalRange}, position, ori, solutions.solutions,
                                   solutions.count);
}

int ArmKinematics::jacobian(const double* jointAngle, double* jacobian) const {
  const Model* model = usable("jacobian");
  if (model == nullptr) return rn::ErrCode_ParamError;
  // The pointers and the six angles are checked here because getJacobian returns no status. Unlike
  // forwardKinematics, these arguments are checked before the closed-form test.
  if (jointAngle == nullptr || jacobian == nullptr || !allFinite(jointAngle, 6)) {
    logPrint(LL_ERROR, "sdk log: ArmKinematics::jacobian: joint angles or output missing, or angles not finite.");
    return rn::ErrCode_ParamError;
  }
  if (!analytic(model->params, model->name, "jacobian")) return rn::ErrCode_FkFailed;
  // The caller's buffer receives the matrix; the batch form sets aside 36 doubles per row for the
  // same call.
  Ikfunc::getJacobian(model->params, jointAngle, jacobian);
  return rn::ErrnoSucc;
}

int ArmKinematics::baseToBaseAdditionalTool(const rn::Pos& flangeCenterPositionOnBase,
                                            const rn::Ori& flangeCenterOrientationOnBase,
                                            const rn::ToolInEndDesc& toolInEndDesc, rn::Pos& toolEndPositionOnBase,
                                            rn::Ori& toolEndOrientationOnBase) const {
  // Only the model's presence is checked. The arm's parameters are not passed on, so the result
  // does not depend on which arm this is.
  if (usable("baseToBaseAdditionalTool") == nullptr) return rn::ErrCode_ParamError;
  return RobotUtilService::base2BaseAdditionalTool(flangeCenterPositionOnBase, flangeCenterOrientationOnBase,
                                                   toolInEndDesc, toolEndPositionOnBase, toolEndOrientationOnBase);
}

int ArmKinematics::baseToUserCoordinate(const rn::Pos& flangeCenterPositionOnBase,
                                        const rn::Ori& flangeCenterOrientationOnBase,
                                        const rn::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                        const rn::ToolInEndDesc& toolInEndDesc, rn::Pos& toolEndPositionOnUserCoord,
                                        rn::Ori& toolEndOrientationOnUserCoord) const {
  const Model* model = usable("baseToUserCoordinate");
  if (model == nullptr) return rn::ErrCode_ParamError;
  // Unlike baseToBaseAdditionalTool, this passes the arm's parameters on. No closed-form check is
  // made, so a model without one still reaches RobotUtilService.
  return RobotUtilService::base2UserCoordinate(model->params, flangeCenterPositionOnBase, flangeCenterOrientationOnBase,
                                               userCoordSystem, toolInEndDesc, toolEndPositionOnUserCoord,
                                               toolEndOrientationOnUserCoord);
}

int ArmKinematics::userToBaseCoordinate(const rn::Pos& toolEndPositionOnUserCoord,
                                        const rn::Ori& toolEndOrientationOnUserCoord,
                                        const rn::CoordCalibrateByJointAngleAndTool& userCoord,
                                        const rn::ToolInEndDesc& toolInEndDesc, rn::Pos& flangeCenterPositionOnBase,
                                        rn::Ori& flangeCenterOrientationOnBase) const {
  const Model* model = usable("userToBaseCoordinate");
  if (model == nullptr) return rn::ErrCode_ParamError;
  // This is the reverse of baseToUserCoordinate, with the same frame and tool records and the same
  // parameters passed on.
  return RobotUtilService::user2BaseCoordinate(model->params, toolEndPositionOnUserCoord, toolEndOrientationOnUserCoord,
                                               userCoord, toolInEndDesc, flangeCenterPositionOnBase,
                                               flangeCenterOrientationOnBase);
}

int ArmKinematics::userCoordPointToBasePoint(const rn::Pos& userCoordPoint,
                                             const rn::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                             rn::Pos& basePoint) const {
  const Model* model = usable("userCoordPointToBasePoint");
  if (model == nullptr) return rn::ErrCode_ParamError;
  // This converts a single point, with no orientation or tool, through the same user coordinate
  // record.
  return RobotUtilService::userCoordPoint2BasePoint(model->params, userCoordPoint, userCoordSystem, basePoint);
}

}  // namespace ruko
