// The facade's track operations: joint-angle files appended to the controller's offline track.
#include <fstream>
#include <string>
#include <vector>

#include "facade/serviceinterface_impl.h"
#include "geometry/robotutilservice.h"
#include "ruko_sdk/serviceinterface.h"
#include "util/log.h"

using namespace ruko_robot_namespace;

namespace {

// Lines of a joint-angle file sent per offline-track block.
constexpr size_t kOfflineFileBatch = 2000;

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

}  // namespace

// ---- Offline track from a joint-angle file ------------------------------------------------------------------

int ServiceInterface::robotServiceOfflineTrackWaypointAppend(const char* fileName) {
  if (fileName == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: file not exist.");
    return ErrCode_ParamError;
  }
  std::ifstream file(fileName);
  if (!file.is_open()) {
    ruko::logPrint(LL_ERROR, "sdk log: file not exist.");
    return ErrCode_ParamError;
  }
  // The whole file is read and checked before the first block leaves: a bad line near the end must not leave
  // the controller with the front part of the track uploaded. A line with fewer than six angles would run the
  // missing joints to 0 in the middle of the track, so it refuses the file; blank lines carry no waypoint.
  std::vector<std::vector<wayPoint_S>> batches;
  std::string line;
  int lineIndex = 0;
  while (std::getline(file, line)) {
    ++lineIndex;
    if (blank(line)) continue;
    double joints[6];
    if (RobotUtilService::readJointString(line, joints) != 6) {
      ruko::logPrint(LL_ERROR, "sdk log: Offline track file line %d holds fewer than six joint angles.", lineIndex);
      return ErrCode_ParamError;
    }
    if (batches.empty() || batches.back().size() == kOfflineFileBatch) {
      batches.emplace_back();
      batches.back().reserve(kOfflineFileBatch);
    }
    batches.back().emplace_back();
    RobotUtilService::jointStringToWaypoint(line, batches.back().back());
  }
  if (batches.empty()) {
    ruko::logPrint(LL_ERROR, "sdk log: Offline track file holds no waypoint.");
    return ErrCode_Failed;
  }
  int result = ErrnoSucc;
  for (const std::vector<wayPoint_S>& batch : batches) {
    result = robotServiceOfflineTrackWaypointAppend(batch);
    if (result != ErrnoSucc) break;
  }
  return result;
}
