// The facade's track operations of the running kind: prepared tracks for inspection, the process-wide cache, the
// run of a track as one path move per segment with its MoveP progress translation, and joint-angle files
// appended to the controller's offline track.
#include <mutex>
#include <utility>
#include <vector>

#include "facade/movep_index_map.h"
#include "facade/serviceinterface_impl.h"
#include "geometry/robotutilservice.h"
#include "ruko_sdk/serviceinterface.h"
#include "track/tarvekservices.h"
#include "track/track_line_reader.h"
#include "util/log.h"

using namespace ruko_robot_namespace;

namespace {

// Lines of a joint-angle file sent per offline-track block.
constexpr size_t kOfflineFileBatch = 2000;
// The blend radius of every segment's path move (m); it stays set after a run.
constexpr float kTrackBlendRadius = 0.0003f;
// Cut-off of the running preparation's joint low-pass (Hz).
constexpr double kRunFilterCutoff = 20.0;
// A segment runs only when it spans more than this many steps (at least five points).
constexpr int kMinSegmentSteps = 3;

// The track of tarvekRoadPointHandle(…, firstWayPoint), kept for moveTarvekTrack(): one per process. Its mutex
// is held only to replace or take the contents, never across a move.
struct TrackCache {
  std::mutex mutex;
  std::vector<ServiceInterface::FlangeAndToolInfo> S_flangeAndToolInfoVector;
  std::vector<int> S_split_start_index;
};

TrackCache& trackCache() {
  static TrackCache cache;
  return cache;
}

void fillFlangeWayPoints(const std::vector<ServiceInterface::FlangeAndToolInfo>& track,
                         std::vector<wayPoint_S>& wayPointVector) {
  wayPointVector.clear();
  wayPointVector.reserve(track.size());
  for (const ServiceInterface::FlangeAndToolInfo& point : track) wayPointVector.push_back(point.flangeWayPoint);
}

// One segment, track[a..b], as one blocking path move through the global waypoint list.
int runSegment(RobotMoveService& move, const std::vector<ServiceInterface::FlangeAndToolInfo>& track, int a, int b) {
  ruko::logPrint(LL_INFO, "waypoint range:%d  %d", a, b);
  ruko::facade::clearWaypointIndexInfo();
  move.clearWayPointVector();
  // The track index of each waypoint in the global list, in list order. An addition that finds the last three
  // waypoints on one line drops the middle one, so this point then takes the place of the one before it:
  // numbering by additions instead would report the points after a dropped one under their neighbours' names.
  std::vector<int> listTrackIndex;
  listTrackIndex.reserve(static_cast<size_t>(b - a + 1));
  for (int j = a; j <= b; ++j) {
    wayPoint_S wayPoint;
    RobotUtilService::initWayPointDataType(wayPoint);
    int result = RobotUtilService::robotFk(track[static_cast<size_t>(j)].flangeWayPoint.jointpos, 6, wayPoint);
    const size_t before = move.wayPointCount();
    if (result == ErrnoSucc) result = move.addWayPoint(wayPoint);
    if (result != ErrnoSucc) {
      move.clearWayPointVector();
      return result;
    }
    if (move.wayPointCount() == before && !listTrackIndex.empty()) listTrackIndex.pop_back();
    listTrackIndex.push_back(j);
  }
  for (size_t position = 0; position < listTrackIndex.size(); ++position) {
    ruko::facade::setWaypointIndexInfo(static_cast<int>(position + 1), listTrackIndex[position]);
  }
  const int result = move.robotTrackMove(CARTESIAN_MOVEP, true);
  if (result != ErrnoSucc) {
    ruko::logPrint(LL_INFO, "轨迹运动失败 ret=%d", result);
  }
  return result;
}

// Every segment of at least five points, in order, stopping at the first error.
int runSegments(RobotMoveService& move, const std::vector<ServiceInterface::FlangeAndToolInfo>& track,
                const std::vector<int>& split, bool blendRadiusPerSegment) {
  for (size_t i = 1; i < split.size(); ++i) {
    const int a = split[i - 1];
    const int b = split[i];
    // Indices beyond the track cannot come from the split rule; they are refused rather than read.
    if (a < 0 || b >= static_cast<int>(track.size())) {
      ruko::logPrint(LL_ERROR, "sdk log: Track segment %d..%d lies outside the track of %d points.", a, b,
                     static_cast<int>(track.size()));
      return ErrCode_ParamError;
    }
    if (b < 1 || b - a <= kMinSegmentSteps) continue;
    if (blendRadiusPerSegment) move.setBlendRadius(kTrackBlendRadius);
    const int result = runSegment(move, track, a, b);
    if (result != ErrnoSucc) return result;
  }
  return ErrnoSucc;
}

}  // namespace

// ---- Prepared tracks -------------------------------------------------------------------------------------------

int ServiceInterface::parseFileAsRoadpointCollection(const char* filePath, POSITION_ORIENTATION_TYPE poseType,
                                                     const double* referPointJointAngle,
                                                     const ToolInEndDesc& toolInEndDesc,
                                                     std::vector<wayPoint_S>& wayPointVector) {
  wayPointVector.clear();
  std::vector<FlangeAndToolInfo> track;
  const int result =
      m_impl->tarvek().makeTrackByFileAndSmoothHandle(filePath, poseType, referPointJointAngle, toolInEndDesc, track);
  if (result == ErrnoSucc) fillFlangeWayPoints(track, wayPointVector);
  return result;
}

int ServiceInterface::parsePoseListeAsRoadpointCollection(const double* referPointJointAngle,
                                                          const ToolInEndDesc& toolInEndDesc,
                                                          const std::vector<PositionAndQuaternion>& toolEndPoseVector,
                                                          std::vector<wayPoint_S>& wayPointVector) {
  return m_impl->tarvek().makeTrackByPoseList(referPointJointAngle, toolInEndDesc, toolEndPoseVector, wayPointVector);
}

int ServiceInterface::parseRoadPointFileAndCacheResult(const char* filePath, const double* referPointJointAngle,
                                                       ToolInEndDesc& toolInEndDesc, wayPoint_S& firstWayPoint) {
  return m_impl->tarvek().makeTrackByFileAndSmoothSplitHandle(filePath, POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT,
                                                              referPointJointAngle, toolInEndDesc, firstWayPoint);
}

int ServiceInterface::tarvekRoadPointHandle(const char* filePath, const double* referPointJointAngle,
                                            ToolInEndDesc& toolInEndDesc,
                                            std::vector<FlangeAndToolInfo>& flangeAndToolInfoVector,
                                            std::vector<int>& split_start_index) {
  flangeAndToolInfoVector.clear();
  split_start_index.clear();
  const int result = HandlePosesFromFile(filePath, referPointJointAngle, toolInEndDesc, flangeAndToolInfoVector);
  if (result != ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "Process waypoint file Failed");
    return result;
  }
  // The filter starts from two points and the caching form reads the first one.
  if (flangeAndToolInfoVector.size() < 2) {
    ruko::logPrint(LL_ERROR, "sdk log: track file yields %d points, at least 2 are needed",
                   static_cast<int>(flangeAndToolInfoVector.size()));
    return ErrCode_MotionWaypointVetorSizeError;
  }
  TarvekServices::trackFilter(flangeAndToolInfoVector, kRunFilterCutoff);
  TarvekServices::trackSplit(flangeAndToolInfoVector, split_start_index, LL_INFO);
  return ErrnoSucc;
}

int ServiceInterface::tarvekRoadPointHandle(const char* filePath, const double* referPointJointAngle,
                                            ToolInEndDesc& toolInEndDesc, wayPoint_S& firstWayPoint) {
  std::vector<FlangeAndToolInfo> track;
  std::vector<int> split;
  const int result = tarvekRoadPointHandle(filePath, referPointJointAngle, toolInEndDesc, track, split);
  TrackCache& cache = trackCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (result != ErrnoSucc) {
    cache.S_flangeAndToolInfoVector.clear();
    cache.S_split_start_index.clear();
    return result;
  }
  firstWayPoint = track.front().flangeWayPoint;
  ruko::logPrint(LL_INFO, "track point count:%d  %d", static_cast<int>(track.size()), static_cast<int>(split.size()));
  cache.S_flangeAndToolInfoVector = std::move(track);
  cache.S_split_start_index = std::move(split);
  return ErrnoSucc;
}

// ---- Running tracks --------------------------------------------------------------------------------------------

int ServiceInterface::moveTarvekTrack(const char* filePath, double* referPointJointAngle,
                                      ToolInEndDesc& toolInEndDesc) {
  std::vector<FlangeAndToolInfo> track;
  std::vector<int> split;
  int result = tarvekRoadPointHandle(filePath, referPointJointAngle, toolInEndDesc, track, split);
  if (result != ErrnoSucc) return result;
  ruko::logPrint(LL_INFO, "track point count:%d  %d", static_cast<int>(track.size()), static_cast<int>(split.size()));
  double first[6];
  for (int i = 0; i < 6; ++i) first[i] = track.front().flangeWayPoint.jointpos[i];
  result = robotServiceJointMove(first, true);
  if (result != ErrnoSucc) {
    ruko::logPrint(LL_INFO, "运动至轨迹第一个点失败 ret=%d", result);
    return result;
  }
  return runSegments(m_impl->move(), track, split, true);
}

int ServiceInterface::moveTarvekTrack() {
  std::vector<FlangeAndToolInfo> track;
  std::vector<int> split;
  {
    // Taken out whole: a run empties the cache anyway, and a new preparation meanwhile then stays for the next.
    TrackCache& cache = trackCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    track.swap(cache.S_flangeAndToolInfoVector);
    split.swap(cache.S_split_start_index);
  }
  m_impl->move().setBlendRadius(kTrackBlendRadius);
  return runSegments(m_impl->move(), track, split, false);
}

int ServiceInterface::moveCacheTrack() {
  return moveTarvekTrack();
}

// ---- Offline track from a joint-angle file ------------------------------------------------------------------

int ServiceInterface::robotServiceOfflineTrackWaypointAppend(const char* fileName) {
  ruko::track::TrackLineReader reader;
  if (fileName == nullptr || !reader.open(fileName)) {
    ruko::logPrint(LL_ERROR, "sdk log: file not exist.");
    return ErrCode_ParamError;
  }
  // The whole file is read and checked before the first block leaves: a bad line near the end must not leave
  // the controller with the front part of the track uploaded. A line without six angles (an empty one too)
  // refuses the file: it would otherwise run the missing joints to 0 in the middle of the track.
  std::vector<std::vector<wayPoint_S>> batches;
  for (;;) {
    const ruko::track::TrackLineReader::Status status = reader.next();
    if (status == ruko::track::TrackLineReader::Status::End) break;
    if (status != ruko::track::TrackLineReader::Status::Line) {
      ruko::logPrint(LL_ERROR, "sdk log: Offline track file line %d too long or unreadable.", reader.lineIndex());
      return ErrCode_ParamError;
    }
    if (batches.empty() || batches.back().size() == kOfflineFileBatch) {
      batches.emplace_back();
      batches.back().reserve(kOfflineFileBatch);
    }
    batches.back().emplace_back();
    const int result = TarvekServices::jointLineToWaypoint(reader.text(), reader.lineIndex(), batches.back().back());
    if (result != ErrnoSucc) return result;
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
