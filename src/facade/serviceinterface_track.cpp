// Track files.
#include "facade/serviceinterface_impl.h"
#include "ruko_sdk/serviceinterface.h"

using namespace ruko_robot_namespace;

int ServiceInterface::HandlePosesFromFile(const char* filePath, const double* referPointJointAngle,
                                          ToolInEndDesc& toolInEndDesc,
                                          std::vector<ServiceInterface::FlangeAndToolInfo>& wayPointVector) {
  // The points go into the caller's vector. The global waypoint list is not loaded on success.
  const int result =
      TarvekServices::handlePosesFromFileWithJumpFilter(filePath, referPointJointAngle, toolInEndDesc, wayPointVector);
  // The global list is cleared only on an error or an empty result.
  if (result != ErrnoSucc || wayPointVector.empty()) {
    robotServiceClearGlobalWayPointVector();
  }
  return result;
}

int ServiceInterface::HandlePosesFromFile(const char* filePath, const double* referPointJointAngle,
                                          ToolInEndDesc& toolInEndDesc, std::vector<wayPoint_S>& wayPointVector) {
  // The output is cleared first, and the points are copied even when result reports an error.
  wayPointVector.clear();
  std::vector<ServiceInterface::FlangeAndToolInfo> points;
  const int result = HandlePosesFromFile(filePath, referPointJointAngle, toolInEndDesc, points);
  wayPointVector.reserve(points.size());
  for (const FlangeAndToolInfo& point : points) {
    wayPointVector.push_back(point.flangeWayPoint);
  }
  return result;
}
