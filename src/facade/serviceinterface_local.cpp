// The facade's operations that need no controller: kinematics, rotations, frame conversions, record
// initialisers, text and filter helpers. Each forwards to the library-level service unchanged.
#include <string>
#include <utility>
#include <vector>

#include "geometry/robotutilservice.h"
#include "ruko_sdk/serviceinterface.h"
#include "util/globalutil.h"

using ruko_robot_namespace::CoordCalibrateByJointAngleAndTool;
using ruko_robot_namespace::MoveRelative;
using ruko_robot_namespace::Ori;
using ruko_robot_namespace::Pos;
using ruko_robot_namespace::Rpy;
using ruko_robot_namespace::ToolDynamicsParam;
using ruko_robot_namespace::ToolInEndDesc;
using ruko_robot_namespace::ToolInertia;
using ruko_robot_namespace::wayPoint_S;

// ---- Record initialisers ----------------------------------------------------------------------------

void ServiceInterface::initPosDataType(Pos& position) {
  // Each initialiser fills the caller's record in place through a static utility function. None of
  // these methods touch m_impl, so no facade state or connection is used.
  RobotUtilService::initPosDataType(position);
}

void ServiceInterface::initOriDataType(Ori& orientation) {
  RobotUtilService::initOriDataType(orientation);
}

void ServiceInterface::initMoveRelativeDataType(MoveRelative& moveRelative) {
  RobotUtilService::initMoveRelativeDataType(moveRelative);
}

void ServiceInterface::initWayPointDataType(wayPoint_S& wayPoint) {
  RobotUtilService::initWayPointDataType(wayPoint);
}

void ServiceInterface::initToolInEndDescDataType(ToolInEndDesc& toolInEndDesc) {
  RobotUtilService::initToolInEndDescDataType(toolInEndDesc);
}

void ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(
    CoordCalibrateByJointAngleAndTool& coordCalibrate) {
  RobotUtilService::initCoordCalibrateByJointAngleAndToolDataType(coordCalibrate);
}

void ServiceInterface::initToolInertiaDataType(ToolInertia& toolInertia) {
  RobotUtilService::initToolInertiaDataType(toolInertia);
}

void ServiceInterface::initToolDynamicsParamDataType(ToolDynamicsParam& toolDynamicsParam) {
  // Use these before filling a record field by field, so that every field the caller leaves alone
  // has the utility function's starting value.
  RobotUtilService::initToolDynamicsParamDataType(toolDynamicsParam);
}

// ---- Kinematics -------------------------------------------------------------------------------------

int ServiceInterface::robotServiceRobotFk(const double* jointAngle, int size, wayPoint_S& wayPoint) {
  // jointAngle and size pass through unchecked. The utility function decides how many angles it
  // reads and what code it returns.
  return RobotUtilService::robotFk(jointAngle, size, wayPoint);
}

int ServiceInterface::robotServiceRobotIk(const double* startPointJointAngle, const Pos& position, const Ori& ori,
                                          wayPoint_S& wayPoint) {
  // This overload takes a starting joint configuration and yields one waypoint. The one below
  // takes none and fills a vector instead.
  return RobotUtilService::robotIk(startPointJointAngle, position, ori, wayPoint);
}

int ServiceInterface::robotServiceRobotIk(const Pos& position, const Ori& ori,
                                          std::vector<wayPoint_S>& wayPointVector) {
  // The vector is passed by reference, and its contents after the call are whatever the utility
  // function leaves in it.
  return RobotUtilService::robotIk(position, ori, wayPointVector);
}

// ---- Rotations --------------------------------------------------------------------------------------

int ServiceInterface::quaternionToRPY(const Ori& ori, Rpy& rpy) {
  // The two rotation conversions hold no state, and each returns the utility function's code
  // unchanged.
  return RobotUtilService::quaternionToRPY(ori, rpy);
}

int ServiceInterface::RPYToQuaternion(const Rpy& rpy, Ori& ori) {
  return RobotUtilService::RPYToQuaternion(rpy, ori);
}

int ServiceInterface::robotServiceOriMatrixToQuaternion(double* eerot, Ori& result) {
  // eerot passes as a raw pointer, and how many values are read from it is set by the utility
  // function.
  return RobotUtilService::oriMatrixToQuaternion(eerot, result);
}

// ---- Frame conversions ------------------------------------------------------------------------------

int ServiceInterface::baseToUserCoordinate(const Pos& flangeCenterPositionOnBase,
                                           const Ori& flangeCenterOrientationOnBase,
                                           const CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                           const ToolInEndDesc& toolInEndDesc, Pos& toolEndPositionOnUserCoord,
                                           Ori& toolEndOrientationOnUserCoord) {
  // The arguments go in the order received to a utility function whose name differs only in
  // spelling the conversion with a 2.
  return RobotUtilService::base2UserCoordinate(flangeCenterPositionOnBase, flangeCenterOrientationOnBase,
                                               userCoordSystem, toolInEndDesc, toolEndPositionOnUserCoord,
                                               toolEndOrientationOnUserCoord);
}

int ServiceInterface::baseToBaseAdditionalTool(const Pos& flangeCenterPositionOnBase,
                                               const Ori& flangeCenterOrientationOnBase,
                                               const ToolInEndDesc& toolInEndDesc, Pos& toolEndPositionOnBase,
                                               Ori& toolEndOrientationOnBase) {
  // Same pattern without a user frame: only the tool description is applied.
  return RobotUtilService::base2BaseAdditionalTool(flangeCenterPositionOnBase, flangeCenterOrientationOnBase,
                                                   toolInEndDesc, toolEndPositionOnBase, toolEndOrientationOnBase);
}

int ServiceInterface::userToBaseCoordinate(const Pos& toolEndPositionOnUserCoord,
                                           const Ori& toolEndOrientationOnUserCoord,
                                           const CoordCalibrateByJointAngleAndTool& userCoord,
                                           const ToolInEndDesc& toolInEndDesc, Pos& flangeCenterPositionOnBase,
                                           Ori& flangeCenterOrientationOnBase) {
  // The outputs are the last two arguments, filled by the utility function.
  return RobotUtilService::user2BaseCoordinate(toolEndPositionOnUserCoord, toolEndOrientationOnUserCoord, userCoord,
                                               toolInEndDesc, flangeCenterPositionOnBase,
                                               flangeCenterOrientationOnBase);
}

int ServiceInterface::userCoordPointToBasePoint(const Pos& userCoordPoint,
                                                const CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                                Pos& basePoint) {
  // Converts a point only, so unlike the calls above it takes no orientation or tool.
  return RobotUtilService::userCoordPoint2BasePoint(userCoordPoint, userCoordSystem, basePoint);
}

int ServiceInterface::endOrientation2ToolOrientation(Ori& tcpOriInEnd, const Ori& endOri, Ori& toolOri) {
  // tcpOriInEnd is a non-const reference here, matching the utility function, so a caller must
  // pass a modifiable record.
  return RobotUtilService::endOrientation2ToolOrientation(tcpOriInEnd, endOri, toolOri);
}

int ServiceInterface::toolOrientation2EndOrientation(Ori& tcpOriInEnd, const Ori& toolOri, Ori& endOri) {
  // Mirrors the call above with the tool and end orientations swapped between input and output.
  return RobotUtilService::toolOrientation2EndOrientation(tcpOriInEnd, toolOri, endOri);
}

// ---- Text and filter helpers ------------------------------------------------------------------------

std::string ServiceInterface::trim(std::string s) {
  // The by-value argument is moved on, so when the callee also takes it by value the caller's copy
  // is not copied a second time.
  return commonUtil::trim(std::move(s));
}

std::string ServiceInterface::removeSurplusSpaces(const std::string& s) {
  return commonUtil::removeSurplusSpaces(s);
}

bool ServiceInterface::StringToPositionAndRpy(std::string& text, Pos& position, Rpy& rpy) {
  // text is a non-const reference. The parsed position and rpy are written through the outputs,
  // and the bool result is returned unchanged.
  return commonUtil::StringToPositionAndRpy(text, position, rpy);
}

void ServiceInterface::iir_low_filter_Init(double F0, double Fs, double Ly, double* Coe) {
  // Both filter calls forward raw buffers unchanged, and this layer checks neither num nor any
  // buffer size.
  commonUtil::iir_low_filter_Init(F0, Fs, Ly, Coe);
}

void ServiceInterface::iir_low_filter_run(double* dat_in, double* dat_o, double* coe, int num) {
  commonUtil::iir_low_filter_run(dat_in, dat_o, coe, num);
}
