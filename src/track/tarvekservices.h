#ifndef RUKO_TRACK_TARVEKSERVICES_H
#define RUKO_TRACK_TARVEKSERVICES_H

#include <mutex>
#include <string>
#include <vector>

#include "ruko_sdk/robot_error.h"
#include "ruko_sdk/robot_geometry.h"
#include "ruko_sdk/robot_track_types.h"

class RobotControlServices;

// Track files: pose files and pose lists turned into flange waypoints by inverse kinematics (each point
// solved from the joint angles of the one before), the limits a track must meet, the joint low-pass filter
// and the split at direction reversals. Owned by the facade, one per facade; requests go through the shared
// RobotControlServices, which this object does not own.
//
// The limits are written at construction and on the login path (safeLimitParamInit) and read by the track
// operations, possibly on other threads: they are replaced whole and read whole under a small lock (never held
// across a request), so a track check sees either the old limits or the new ones. The static operations touch
// no member and may run on any thread.
class TarvekServices {
 public:
  using FlangeAndToolInfo = ruko_robot_namespace::FlangeAndToolInfo;

  // Joint range used when the controller does not report one: +-174 degrees.
  static constexpr double kFallbackJointLimit = 3.036872898470133;
  // Largest tool-point step between neighbours, millimetres (a step of exactly this fails).
  static constexpr double kMaxDistDiffLimit = 100.0;
  // Largest joint step between neighbours, radians (0.9999 pi; a step of exactly this passes).
  static constexpr double kMaxJointAngleDiffLimit = 3.141278494324434;
  // The controller reports the MoveP joint range from this version code on.
  static constexpr int kMovePJointRangeVersionCode = 4010001;
  // Low-pass filter of prepared tracks: cut-off (Hz), sampling rate (Hz), damping.
  static constexpr double kFilterCutoff = 12.0;
  static constexpr double kFilterSampleRate = 200.0;
  static constexpr double kFilterDamping = 0.668;

  // Stores the engine and runs safeLimitParamInit (before a login that gives the fallback range).
  explicit TarvekServices(RobotControlServices* robotBaseService);
  TarvekServices(const TarvekServices&) = delete;
  TarvekServices& operator=(const TarvekServices&) = delete;

  // ---- Lines and files ---------------------------------------------------------------------------------

  // Format 1 line: after trimming and collapsing runs of ' ', split at splitSymbol; exactly 6 numbers
  // (millimetres, degrees) or false with one error line giving the count.
  static bool StringToPositionAndRpy(const std::string& text, char splitSymbol, ruko_robot_namespace::Pos& position,
                                     ruko_robot_namespace::Rpy& rpy);
  // Format 10 line: split at splitSymbol as it stands; exactly 7 numbers (metres, quaternion w first, not
  // normalised) or false with one error line giving the count.
  static bool StringToPositionAndQuaternion(const std::string& text, char splitSymbol,
                                            ruko_robot_namespace::Pos& position, ruko_robot_namespace::Ori& quaternion);

  // A pose file to track points. ErrCode_ParamError with nothing read for a null path or reference, a
  // poseType other than 1 and 10, a file that cannot be opened or read, a line longer than
  // TrackLineReader::kMaxLineLength or a number that is not finite; ErrCode_Failed for a line without the
  // format's count of numbers (an empty line included); otherwise the error of the reference's forward
  // kinematics or of a point's inverse kinematics. The points before a failing line stay in the output (after
  // a failed inverse kinematics that point too, as solved so far). An empty file gives 0 and no point.
  static int parseFileAsRoadpointSet(const char* filePath, ruko_robot_namespace::POSITION_ORIENTATION_TYPE poseType,
                                     const double* referPointJointAngle,
                                     const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                     std::vector<FlangeAndToolInfo>& roadpointInfoVector);
  // A pose list to track points; on any failure the output is empty.
  static int parsePoseListToRoadpointSet(const std::vector<ruko_robot_namespace::PositionAndQuaternion>& poses,
                                         const double* referPointJointAngle,
                                         const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                         std::vector<FlangeAndToolInfo>& roadpointInfoVector);
  // A format 1 file read with the jump filter (each angle step between 0.2618 and 2 pi - 0.2618 rad and each
  // coordinate step above 5 mm is replaced by the previous accepted value) and solved point by point. At
  // least six numbers per line, the rest ignored. Codes: ErrCode_ParamError as parseFileAsRoadpointSet;
  // ErrCode_Failed for a line with fewer than six numbers; ErrCode_UserToBaseConvertFailed and
  // ErrCode_IkFailed for a point without a flange pose or joint solution. The points before a failing line
  // stay in the output.
  static int handlePosesFromFileWithJumpFilter(const char* filePath, const double* referPointJointAngle,
                                               const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                               std::vector<FlangeAndToolInfo>& wayPointVector);
  // One line of a joint-angle file (six radians, each of the first five followed by one separator other
  // than white space): its waypoint by forward kinematics. ErrCode_ParamError and one error line with
  // lineIndex for a line with fewer than six numbers (an empty one included) or a value that is not finite:
  // such a line must not become a waypoint of zeros the arm would drive through.
  static int jointLineToWaypoint(const std::string& line, int lineIndex, ruko_robot_namespace::wayPoint_S& waypoint);

  // ---- Limits ------------------------------------------------------------------------------------------

  // Reads the MoveP joint range from the controller (up to three tries); when it cannot, the +-174 degree
  // range and one error line. With no connection, the fallback range at once: no request, no line, and
  // ErrCode_SocketDisconnect. Resets the step limits either way. Returns the last read's result.
  int safeLimitParamInit();
  // ErrCode_Failed without a request below version code 4010001; otherwise type 149's verdict, with
  // ErrCode_ResolveResponseFailed for a list other than 12 finite values with every minimum at most its
  // maximum. The outputs are written on success only.
  int getMovePJointRangeService(double* minJointLimit, double* maxJointLimit);

  // Bounds included; a NaN angle fails.
  bool isMeetJointRangeLimit(const double* jointData) const;
  bool isMeetJointAngleDiffLimit(const double* jointGroup1, const double* jointGroup2) const;
  // Passes while the step in millimetres is strictly below the limit.
  bool isMeetDistDiffLimit(const ruko_robot_namespace::Pos& position1,
                           const ruko_robot_namespace::Pos& position2) const;
  bool isMeetLimit(const std::vector<FlangeAndToolInfo>& track) const;

  // ---- Filter and split (static: they use no limit) ----------------------------------------------------

  // Each joint's angle sequence through the second-order low-pass (cut-off F0 at 200 Hz, damping 0.668; the
  // first two points unchanged), then each flange pose from its filtered joints. The tool pose fields keep
  // what was read. A track of fewer than two points is left as it is.
  static void trackFilter(std::vector<FlangeAndToolInfo>& track, double cutoffHz = kFilterCutoff);
  // 0, the index of the last point before each reversal of the tool's direction (a turn of more than 175
  // degrees; steps of 1e-5 m or less are skipped), n - 1. Each split is logged at splitLogLevel. An empty
  // track gives an empty list.
  static void trackSplit(const std::vector<FlangeAndToolInfo>& track, std::vector<int>& split_start_index,
                         int splitLogLevel = ruko_robot_namespace::LL_DEBUG);

  // Limits, filter, limits again, size, split. ErrCode_Failed when the track breaks a limit before or
  // after filtering; ErrCode_MotionWaypointVetorSizeError for two points or fewer (a track of fewer than
  // two is never filtered). Without isSplit the list is [0, n - 1].
  int trackSmoothAndSafeCheck(std::vector<FlangeAndToolInfo>& wayPointVector, bool isSafeCheck, bool isSmoothFilter,
                              bool isSplit, std::vector<int>& splitPointIndex);

  // ---- Prepared tracks (tarvekservices_tracks.cpp) -------------------------------------------------------

  // A pose file read, checked against the limits and filtered (not split) into `track`; the parse's error
  // (with "Parse the track file as a collection waypoints failed") or the check's.
  int makeTrackByFileAndSmoothHandle(const char* filePath, ruko_robot_namespace::POSITION_ORIENTATION_TYPE poseType,
                                     const double* referPointJointAngle,
                                     const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                     std::vector<FlangeAndToolInfo>& track);
  // The same, also split, into this object's cache; `firstWayPoint` gets the first point's flange waypoint.
  // On any failure the cache is empty.
  int makeTrackByFileAndSmoothSplitHandle(const char* filePath,
                                          ruko_robot_namespace::POSITION_ORIENTATION_TYPE poseType,
                                          const double* referPointJointAngle,
                                          ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                          ruko_robot_namespace::wayPoint_S& firstWayPoint);
  // A pose list solved, checked and filtered; `wayPointVector` (emptied first) gets the flange waypoints on
  // success only.
  int makeTrackByPoseList(const double* referPointJointAngle, const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                          const std::vector<ruko_robot_namespace::PositionAndQuaternion>& poses,
                          std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);

  // The limits in force (for tests: not to be read while another thread logs in).
  const double* jointRangeMinLimit() const { return m_jointRangeMinLimit; }
  const double* jointRangeMaxLimit() const { return m_jointRangeMaxLimit; }

  // The track cached by the facade's caching preparation (filled and run by the track runner).
  std::vector<int>& splitStartIndex() { return m_splitStartIndex; }
  std::vector<FlangeAndToolInfo>& wayPointVector() { return m_wayPointVector; }

 private:
  // One consistent copy of the limits, taken under m_limitsMutex.
  struct Limits {
    double jointMin[6];
    double jointMax[6];
    double maxDistDiff;
    double maxJointAngleDiff[6];
  };
  Limits limits() const;
  static bool meetsJointRange(const Limits& limits, const double* jointData);
  static bool meetsJointAngleDiff(const Limits& limits, const double* jointGroup1, const double* jointGroup2);
  static bool meetsDistDiff(const Limits& limits, const ruko_robot_namespace::Pos& position1,
                            const ruko_robot_namespace::Pos& position2);

  RobotControlServices* m_robotBaseService;
  mutable std::mutex m_limitsMutex;
  double m_jointRangeMinLimit[6];
  double m_jointRangeMaxLimit[6];
  double m_maxDistDiffLimit = kMaxDistDiffLimit;
  double m_maxjointAngleDiffLimit[6];
  std::vector<int> m_splitStartIndex;
  std::vector<FlangeAndToolInfo> m_wayPointVector;
};

#endif  // RUKO_TRACK_TARVEKSERVICES_H
