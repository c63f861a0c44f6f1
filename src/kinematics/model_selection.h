#ifndef RUKO_KINEMATICS_MODEL_SELECTION_H
#define RUKO_KINEMATICS_MODEL_SELECTION_H

// Turning an arm model, the lengths its controller reports and its calibration report into a parameter set.
// The same steps fill the process-wide store (inside its writer lock) and the parameter set of one arm's own
// kinematics object, so both hold bit-identical values for the same input. Nothing here logs: the steps run
// under the store's writer lock.

#include "kinematics/kinematic_store.h"
#include "kinematics/kinematic_types.h"
#include "ruko_sdk/robot_parameter_types.h"

namespace ruko {

enum class ModelSelection {
  UnknownModel,  // no such model: the parameter set is left as it was
  OwnRow,        // an analytic model with a length row of its own
  DefaultRow,    // an analytic model that takes the default row
  NotAnalytic,   // the closed-form kinematics do not apply; only that flag changed
};

// Selects a model: its nominal lengths (closed form and DH table) when it is analytic, otherwise only the
// analytic flag, leaving the previous model's lengths in place.
ModelSelection selectModel(KinematicParams& params, int robotType);

// Selects the model, then overrides its lengths with the reported A3 (a2), A4 (a3), D1, D2, D5, D6, each
// difference to the row rounded to single precision. The DH table keeps the row's nominal lengths.
// `finite` is false when a resulting length is not finite; the set must then not be used.
ModelSelection selectModelWithLengths(KinematicParams& params, int robotType, double A3, double A4, double D1,
                                      double D2, double D5, double D6, bool& finite);

// The per-joint deltas of a controller's calibration report. Controllers with a version code up to 4005000
// report micrometres and 1e-4 degrees, later ones metres and radians; dratio is not used.
RobotSystemParamCalib_S calibrationFromReport(const ruko_robot_namespace::RobotKinematicsParameters& param,
                                              int versionCode);

bool calibrationFinite(const RobotSystemParamCalib_S& calib);

// Installs deltas on a parameter set: FK switches to the calibrated chain and IK compensates for them.
void installCalibration(KinematicParams& params, const RobotSystemParamCalib_S& calib);

}  // namespace ruko

#endif  // RUKO_KINEMATICS_MODEL_SELECTION_H
