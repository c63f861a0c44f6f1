// Prepared tracks: a pose file or list read, checked against the limits and filtered, for inspection or for
// the cache of the caching preparation.
#include "track/tarvekservices.h"
#include "util/log.h"

namespace rn = ruko_robot_namespace;

namespace {

// The path as the log line shows it; a null path is refused by the parser, never printed through %s.
const char* shown(const char* filePath) {
  return filePath != nullptr ? filePath : "(null)";
}

}  // namespace

// `track` is cleared first but not on failure: it keeps the points the parse or the filter left.
int TarvekServices::makeTrackByFileAndSmoothHandle(const char* filePath, rn::POSITION_ORIENTATION_TYPE poseType,
                                                   const double* referPointJointAngle,
                                                   const rn::ToolInEndDesc& toolInEndDesc,
                                                   std::vector<FlangeAndToolInfo>& track) {
  track.clear();
  const int result = parseFileAsRoadpointSet(filePath, poseType, referPointJointAngle, toolInEndDesc, track);
  if (result != rn::ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "Parse the track file as a collection waypoints failed, filePath:%s", shown(filePath));
    return result;
  }
  std::vector<int> splitPointIndex;
  // No split is asked for; the index list is thrown away.
  return trackSmoothAndSafeCheck(track, true, true, false, splitPointIndex);
}

int TarvekServices::makeTrackByFileAndSmoothSplitHandle(const char* filePath, rn::POSITION_ORIENTATION_TYPE poseType,
                                                        const double* referPointJointAngle,
                                                        rn::ToolInEndDesc& toolInEndDesc,
                                                        rn::wayPoint_S& firstWayPoint) {
  // The cache is emptied first, so it never mixes this file's points with an earlier track's.
  m_wayPointVector.clear();
  m_splitStartIndex.clear();
  int result = parseFileAsRoadpointSet(filePath, poseType, referPointJointAngle, toolInEndDesc, m_wayPointVector);
  if (result != rn::ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "Parse the track file as a collection waypoints failed, filePath:%s", shown(filePath));
  } else {
    result = trackSmoothAndSafeCheck(m_wayPointVector, true, true, true, m_splitStartIndex);
  }
  // One clean-up path for parse and check failures alike, so the cache is either the whole
  // prepared track or empty.
  if (result != rn::ErrnoSucc) {
    m_wayPointVector.clear();
    m_splitStartIndex.clear();
    return result;
  }
  // On success trackSmoothAndSafeCheck guarantees at least three points, so front() has a point to
  // read.
  firstWayPoint = m_wayPointVector.front().flangeWayPoint;
  return rn::ErrnoSucc;
}

int TarvekServices::makeTrackByPoseList(const double* referPointJointAngle, const rn::ToolInEndDesc& toolInEndDesc,
                                        const std::vector<rn::PositionAndQuaternion>& poses,
                                        std::vector<rn::wayPoint_S>& wayPointVector) {
  // Emptied first and filled only after the check passes, so any failure returns an empty list.
  wayPointVector.clear();
  std::vector<FlangeAndToolInfo> track;
  int result = parsePoseListToRoadpointSet(poses, referPointJointAngle, toolInEndDesc, track);
  if (result != rn::ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "Convert pose list to waypoint vector failed.");
    return result;
  }
  std::vector<int> splitPointIndex;
  result = trackSmoothAndSafeCheck(track, true, true, false, splitPointIndex);
  if (result != rn::ErrnoSucc) return result;
  wayPointVector.reserve(track.size());
  // Only the flange waypoints are handed out; the tool poses stay in the local track.
  for (const FlangeAndToolInfo& point : track) wayPointVector.push_back(point.flangeWayPoint);
  return rn::ErrnoSucc;
}
