/*
 * Turns a model code, the lengths a controller reports and its calibration report into values on a
 * KinematicParams, logging nothing and taking no lock. selectModel writes a model's length row
 * into both the closed-form lengths and the matching DH-table entries. selectModelWithLengths runs
 * selectModel first and then measures the reported lengths against what it installed, so the two
 * steps must stay in that order. calibrationFromReport converts a report's units according to the
 * controller version. calibrationFinite is a separate check, since installCalibration stores the
 * deltas and switches FK to the calibrated chain without testing them.
 */
#include "kinematics/model_selection.h"

#include "kinematics/robot_models.h"
#include "util/finite.h"

namespace ruko {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Controllers up to this version code report calibration deltas as integers.
constexpr int kLastLegacyCalibrationVersion = 4005000;

// Rounds to single precision before scaling, then rounds again: 1500 micrometres becomes 0.0015 m.
float legacyLength(double micrometres) {
  return toSingle(static_cast<double>(toSingle(micrometres)) / 1000 / 1000);
}

// 10000 units make one degree, so 10000 becomes about 0.017453 rad.
float legacyAngle(double tenThousandthsOfDegree) {
  return toSingle(static_cast<double>(toSingle(tenThousandthsOfDegree)) / 10000 * kPi / 180);
}

}  // namespace

ModelSelection selectModel(KinematicParams& params, int robotType) {
  const RobotModelInfo* model = findRobotModel(robotType);
  if (model == nullptr) return ModelSelection::UnknownModel;
  // The flag is set before the analytic test, so a non-analytic model records it while its lengths
  // stay as they were.
  params.k_series_robot = model->analytic;
  if (!model->analytic) return ModelSelection::NotAnalytic;

  const RobotLengthRow* row = findLengthRow(robotType);
  const ModelSelection selection = row != nullptr ? ModelSelection::OwnRow : ModelSelection::DefaultRow;
  if (row == nullptr) row = &defaultLengthRow();
  setDhParaLen(params, robotType, row->a2, row->a3, row->d1, row->d2, row->d5, row->d6, row->d4);
  // Joint-indexed table entries mirror the closed-form lengths, so chain FK and closed form agree.
  params.dh_vector[kDhA3] = row->a2;
  params.dh_vector[kDhA4] = row->a3;
  params.dh_vector[kDhD1] = row->d1;
  params.dh_vector[kDhD2] = row->d2;
  params.dh_vector[kDhD5] = row->d5;
  params.dh_vector[kDhD6] = row->d6;
  return selection;
}

ModelSelection selectModelWithLengths(KinematicParams& params, int robotType, double A3, double A4, double D1,
                                      double D2, double D5, double D6, bool& finite) {
  finite = true;
  const ModelSelection selection = selectModel(params, robotType);
  // NotAnalytic falls through, so the reported lengths are measured against the previous model's
  // lengths.
  if (selection == ModelSelection::UnknownModel) return selection;
  double a2, a3, d1, d2, d5, d6;
  // Example: row a2 = 0.408 and reported A3 = 0.410 give da[2] = 0.002f.
  getDhPara(params, a2, a3, d1, d2, d5, d6, nullptr);
  float da[6] = {0, 0, 0, 0, 0, 0};
  float dd[6] = {0, 0, 0, 0, 0, 0};
  da[2] = toSingle(A3 - a2);
  da[3] = toSingle(A4 - a3);
  dd[0] = toSingle(D1 - d1);
  dd[1] = toSingle(D2 - d2);
  dd[4] = toSingle(D5 - d5);
  dd[5] = toSingle(D6 - d6);
  modifyDhParaLen(params, da, dd);
  // Also catches finite reports whose difference overflows single precision.
  finite = lengthsAreFinite(params);
  return selection;
}

RobotSystemParamCalib_S calibrationFromReport(const ruko_robot_namespace::RobotKinematicsParameters& param,
                                              int versionCode) {
  RobotSystemParamCalib_S calib{};
  // Version code 4005000 itself still counts as legacy.
  const bool legacy = versionCode <= kLastLegacyCalibrationVersion;
  for (int i = 0; i < 6; ++i) {
    if (legacy) {
      calib.dA[i] = legacyLength(param.da[i]);
      calib.dD[i] = legacyLength(param.dd[i]);
      calib.dAlpha[i] = legacyAngle(param.dalpha[i]);
      calib.dTheta[i] = legacyAngle(param.dtheta[i]);
      calib.dBeta[i] = legacyAngle(param.dbeta[i]);
    } else {
      calib.dA[i] = toSingle(param.da[i]);
      calib.dD[i] = toSingle(param.dd[i]);
      calib.dAlpha[i] = toSingle(param.dalpha[i]);
      calib.dTheta[i] = toSingle(param.dtheta[i]);
      calib.dBeta[i] = toSingle(param.dbeta[i]);
    }
  }
  return calib;
}

bool calibrationFinite(const RobotSystemParamCalib_S& calib) {
  return allFinite(calib.dA, 6) && allFinite(calib.dD, 6) && allFinite(calib.dAlpha, 6) && allFinite(calib.dTheta, 6) &&
         allFinite(calib.dBeta, 6);
}

void installCalibration(KinematicParams& params, const RobotSystemParamCalib_S& calib) {
  params.RobotSystemParamCalib = calib;
  params.dh_real = true;
}

}  // namespace ruko
