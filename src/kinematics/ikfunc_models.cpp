/*
 * Chooses the robot model and its link lengths, installs calibration and sets the joint-1 and
 * joint-6 whole-turn flags. Every change goes through ruko::updateKinematicParams, whose callback
 * edits the parameter record and returns a bool. That bool is false exactly when the model is
 * unknown or a length is not finite. The getters read the flags back from a kinematicParams
 * snapshot.
 */
#include "kinematics/ikfunc.h"
#include "kinematics/kinematic_store.h"
#include "kinematics/model_selection.h"
#include "util/log.h"

namespace {

using ruko::ModelSelection;

bool logSelection(ModelSelection selection, int robotType) {
  // DefaultRow warns like an unknown type but still reaches the success line below; only
  // UnknownModel returns false.
  if (selection == ModelSelection::UnknownModel || selection == ModelSelection::DefaultRow) {
    ruko::logPrint(LL_WARN, "Ikfunc::SetDhParaLen unkown robottype[%d]", robotType);
  }
  if (selection == ModelSelection::UnknownModel) {
    ruko::logPrint(LL_WARN, "set robot failed, robot name: ");
    return false;
  }
  ruko::logPrint(LL_INFO, "set robot successfully, robot name: %s", ruko::findRobotModel(robotType)->name);
  return true;
}

}  // namespace

// Ignores both arguments and always reports success.
bool Ikfunc::SetRobotType(const std::string& /*modelName*/, const std::string& /*config*/) {
  return true;
}

bool Ikfunc::SetDhParaLen(ruko_robot_type robotType) {
  ModelSelection selection = ModelSelection::UnknownModel;
  ruko::updateKinematicParams([&](ruko::KinematicParams& params) {
    selection = ruko::selectModel(params, robotType);
    return selection != ModelSelection::UnknownModel;
  });
  // Only a NotAnalytic selection also calls SetRobotType with the model's name, and that call just
  // returns true.
  if (selection == ModelSelection::NotAnalytic) {
    SetRobotType(ruko::findRobotModel(robotType)->name, "");
  }
  return logSelection(selection, robotType);
}

bool Ikfunc::setDhParameters(ruko_robot_type robotType, double A3, double A4, double D1, double D2, double D5,
                             double D6) {
  ModelSelection selection = ModelSelection::UnknownModel;
  bool finite = true;
  ruko::updateKinematicParams([&](ruko::KinematicParams& params) {
    selection = ruko::selectModelWithLengths(params, robotType, A3, A4, D1, D2, D5, D6, finite);
    return selection != ModelSelection::UnknownModel && finite;
  });
  // A known model with a non-finite length returns here, so logSelection never prints a success
  // line for refused lengths.
  if (selection != ModelSelection::UnknownModel && !finite) {
    // Refused as a whole: no line may claim the model was set.
    ruko::logPrint(LL_ERROR, "Ikfunc::setDhParameters refused non-finite lengths: %f,%f,%f,%f,%f,%f", A3, A4, D1, D2,
                   D5, D6);
    return false;
  }
  return logSelection(selection, robotType);
}

bool Ikfunc::installSystemCalibParam(const RobotSystemParamCalib_S& calib) {
  // Checked before updateKinematicParams, so non-finite calibration leaves the parameters
  // untouched.
  if (!ruko::calibrationFinite(calib)) return false;
  ruko::updateKinematicParams([&](ruko::KinematicParams& params) {
    ruko::installCalibration(params, calib);
    return true;
  });
  return true;
}
void Ikfunc::setJoint6Rot360(bool enable) {
  ruko::updateKinematicParams([&](ruko::KinematicParams& params) {
    params.joint6Rot360 = enable;
    return true;
  });
}

void Ikfunc::setJoint1Rot360(bool enable) {
  ruko::updateKinematicParams([&](ruko::KinematicParams& params) {
    params.joint1Rot360 = enable;
    return true;
  });
}

// Each call takes a fresh snapshot, so the result reflects the latest setJoint6Rot360.
bool Ikfunc::joint6Rot360() {
  return ruko::kinematicParams()->joint6Rot360;
}

bool Ikfunc::joint1Rot360() {
  return ruko::kinematicParams()->joint1Rot360;
}
