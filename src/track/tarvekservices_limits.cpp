// The limits a track must meet, where they come from, the joint filter, the split and the chain of them.
#include <cmath>
#include <mutex>
#include <vector>

#include "codec/protoencodedecode.h"
#include "geometry/robotutilservice.h"
#include "track/tarvekservices.h"
#include "transport/robotcontrolservices.h"
#include "util/finite.h"
#include "util/globalutil.h"
#include "util/log.h"

namespace rn = ruko_robot_namespace;

namespace {

// Each read that does not succeed is retried, up to three reads in all, and only while a
// connection is reported.
constexpr int kJointRangeTries = 3;
// The response lists the six minima first, then the six maxima, so joint j pairs values[j] with
// values[6 + j].
constexpr std::size_t kJointRangeValueCount = 12;
// Used only for log lines: the fallback 3.036872898470133 rad prints as about 174.00.
constexpr double kRadToDeg = 180 / 3.141592653589793;
// A step this short is no direction: repeated points at a turn are skipped.
constexpr double kSplitMinStep = 0.00001;
// cos 175 degrees: a sharper turn reverses the direction.
constexpr double kSplitCosLimit = -0.996195;

// The distance in the unit of the positions; meetsDistDiff multiplies it by 1000 for millimetres,
// so positions are taken in metres.
double distance(const rn::Pos& a, const rn::Pos& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  const double dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// The fields hold a complete fallback set before safeLimitParamInit runs; with no connection that
// call writes the same values again under the lock.
TarvekServices::TarvekServices(RobotControlServices* robotBaseService) : m_robotBaseService(robotBaseService) {
  for (int j = 0; j < 6; ++j) {
    m_jointRangeMinLimit[j] = -kFallbackJointLimit;
    m_jointRangeMaxLimit[j] = kFallbackJointLimit;
    m_maxjointAngleDiffLimit[j] = kMaxJointAngleDiffLimit;
  }
  safeLimitParamInit();
}

// ---- Limits --------------------------------------------------------------------------------------------------

int TarvekServices::getMovePJointRangeService(double* minJointLimit, double* maxJointLimit) {
  // Checked before the version and the request, so null outputs never cost a request.
  if (minJointLimit == nullptr || maxJointLimit == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: getMovePJointRange: output arrays must not be null.");
    return rn::ErrCode_ParamError;
  }
  // A null engine or an older controller fails at once; safeLimitParamInit then spends its three
  // tries without a request each and ends on the fallback range.
  if (m_robotBaseService == nullptr || RobotControlServices::getVersionCode() < kMovePJointRangeVersionCode) {
    return rn::ErrCode_Failed;
  }
  // The callback fills `values` from the response body; any result other than success is passed on
  // unchanged and the outputs stay untouched.
  std::vector<double> values;
  const int result = m_robotBaseService->callGet(
      CommunicationMateType::CommunicationType_getMovePJointRangeLimitParam_V4010000, rn::ErrCode_CreateRequestFailed,
      "sdk log: Resolve getMovePJointRange response failed.", [&values](const char* body, int length, int& serverCode) {
        return ProtoEncodeDecode::resolveResponse_doubleTypeValueVector(body, length, values, serverCode);
      });
  if (result != rn::ErrnoSucc) {
    return result;
  }
  // A range that is not a range (a NaN bound, a minimum above its maximum) would let every track through or
  // none; it is refused like a list of the wrong length, and the fallback range applies.
  bool usable = values.size() == kJointRangeValueCount && ruko::allFinite(values.data(), 12);
  // Stops at the first joint whose minimum is above its maximum: values[2] = 1.0 with values[8] =
  // 0.5 makes the whole list unusable.
  for (std::size_t j = 0; usable && j < 6; ++j) {
    usable = values[j] <= values[6 + j];
  }
  if (!usable) {
    ruko::logPrint(LL_ERROR, "sdk log: getMovePJointRange response holds no usable range, size=%d",
                   static_cast<int>(values.size()));
    return rn::ErrCode_ResolveResponseFailed;
  }
  // The outputs are written only here, after the whole list has passed.
  for (std::size_t j = 0; j < 6; ++j) {
    minJointLimit[j] = values[j];
    maxJointLimit[j] = values[6 + j];
  }
  return rn::ErrnoSucc;
}

// The reads fill local arrays and the members are replaced in one step under the lock afterwards,
// so a track check running during the requests still sees the old limits whole.
int TarvekServices::safeLimitParamInit() {
  double minLimit[6];
  double maxLimit[6];
  int result = rn::ErrCode_Failed;
  // With nothing connected (every construction) each read could only fail: the fallback range at once, no
  // requests and no failure line, since nothing failed.
  const bool connected = m_robotBaseService != nullptr && m_robotBaseService->getCurrentConnectStatus();
  if (!connected) {
    result = rn::ErrCode_SocketDisconnect;
  }
  // Stops at the first success: a first read failing with ErrCode_ResolveResponseFailed and a
  // second succeeding makes two requests and returns ErrnoSucc.
  for (int attempt = 0; connected && attempt < kJointRangeTries && result != rn::ErrnoSucc; ++attempt) {
    result = getMovePJointRangeService(minLimit, maxLimit);
  }
  // The fallback range is installed, but the last failing code is still returned to the caller.
  if (result != rn::ErrnoSucc) {
    if (connected) {
      ruko::logPrint(LL_ERROR, "sdk log: Get movep joint range failed.");
    }
    for (int j = 0; j < 6; ++j) {
      minLimit[j] = -kFallbackJointLimit;
      maxLimit[j] = kFallbackJointLimit;
    }
  } else {
    for (int j = 0; j < 6; ++j) {
      ruko::logPrint(LL_INFO, "MoveP joint range: %d [%.2f, %.2f]", j + 1, minLimit[j] * kRadToDeg,
                     maxLimit[j] * kRadToDeg);
    }
  }
  // Held only for the copy into the members, never across the requests above.
  std::lock_guard<std::mutex> lock(m_limitsMutex);
  for (int j = 0; j < 6; ++j) {
    m_jointRangeMinLimit[j] = minLimit[j];
    m_jointRangeMaxLimit[j] = maxLimit[j];
    // The step limits are reset to their constants whatever the read gave.
    m_maxjointAngleDiffLimit[j] = kMaxJointAngleDiffLimit;
  }
  m_maxDistDiffLimit = kMaxDistDiffLimit;
  return result;
}

// The copy is taken under the lock; the checks then run and log on the copy without holding it.
TarvekServices::Limits TarvekServices::limits() const {
  std::lock_guard<std::mutex> lock(m_limitsMutex);
  Limits out{};
  for (int j = 0; j < 6; ++j) {
    out.jointMin[j] = m_jointRangeMinLimit[j];
    out.jointMax[j] = m_jointRangeMaxLimit[j];
    out.maxJointAngleDiff[j] = m_maxjointAngleDiffLimit[j];
  }
  out.maxDistDiff = m_maxDistDiffLimit;
  return out;
}

// Written as a negated comparison so a NaN angle fails: both comparisons are false for NaN.
bool TarvekServices::meetsJointRange(const Limits& limits, const double* jointData) {
  for (int j = 0; j < 6; ++j) {
    const double value = jointData[j];
    if (!(value >= limits.jointMin[j] && value <= limits.jointMax[j])) {
      ruko::logPrint(LL_ERROR, "Joint angle not meet limit range. id[1-6][%.3f,%.3f]:%d  val:%.3f",
                     limits.jointMin[j] * kRadToDeg, limits.jointMax[j] * kRadToDeg, j + 1, value * kRadToDeg);
      return false;
    }
  }
  return true;
}

// A NaN step fails as well; a step of 3.1413 rad is above the limit 3.141278... and fails, a step
// equal to the limit passes.
bool TarvekServices::meetsJointAngleDiff(const Limits& limits, const double* jointGroup1, const double* jointGroup2) {
  for (int j = 0; j < 6; ++j) {
    const double diff = std::fabs(jointGroup1[j] - jointGroup2[j]);
    if (!(diff <= limits.maxJointAngleDiff[j])) {
      ruko::logPrint(LL_ERROR, "JointAngleDiffLimit NG:[ID(1-6)]:%d %.2f, %.2f, %.2f", j + 1,
                     jointGroup1[j] * kRadToDeg, jointGroup2[j] * kRadToDeg, diff * kRadToDeg);
      return false;
    }
  }
  return true;
}

// A step of 0.1 m gives 100 mm, which is not below 100 and fails; a NaN distance fails too, since
// the comparison is false.
bool TarvekServices::meetsDistDiff(const Limits& limits, const rn::Pos& position1, const rn::Pos& position2) {
  const double distMm = 1000 * distance(position1, position2);
  if (limits.maxDistDiff > distMm) {
    return true;
  }
  ruko::logPrint(LL_ERROR, "position1:%.3f %.3f %.3f  position2:%.3f %.3f %.3f  ", position1.x, position1.y,
                 position1.z, position2.x, position2.y, position2.z);
  ruko::logPrint(LL_ERROR, "Dist diff:%.3f", distMm);
  return false;
}

bool TarvekServices::isMeetJointRangeLimit(const double* jointData) const {
  return meetsJointRange(limits(), jointData);
}

bool TarvekServices::isMeetJointAngleDiffLimit(const double* jointGroup1, const double* jointGroup2) const {
  return meetsJointAngleDiff(limits(), jointGroup1, jointGroup2);
}

bool TarvekServices::isMeetDistDiffLimit(const rn::Pos& position1, const rn::Pos& position2) const {
  return meetsDistDiff(limits(), position1, position2);
}

// All ranges are checked first, then each neighbouring pair, returning at the first failure; a
// track of zero or one point passes. Joint steps use the flange joints, the distance uses the tool
// point endPosition.
bool TarvekServices::isMeetLimit(const std::vector<FlangeAndToolInfo>& track) const {
  // One copy for the whole track: a login replacing the limits meanwhile does not mix two sets in one check.
  const Limits current = limits();
  for (std::size_t i = 0; i < track.size(); ++i) {
    const double* j = track[i].flangeWayPoint.jointpos;
    if (!meetsJointRange(current, j)) {
      ruko::logPrint(LL_ERROR, "Does not meet the joint range limit, index:%d joint:%.3f %.3f %.3f %.3f %.3f %.3f",
                     static_cast<int>(i), j[0] * kRadToDeg, j[1] * kRadToDeg, j[2] * kRadToDeg, j[3] * kRadToDeg,
                     j[4] * kRadToDeg, j[5] * kRadToDeg);
      return false;
    }
  }
  // For each pair the joint step is checked before the distance, so the logged pair is the first
  // one that breaks either.
  for (std::size_t i = 1; i < track.size(); ++i) {
    if (!meetsJointAngleDiff(current, track[i - 1].flangeWayPoint.jointpos, track[i].flangeWayPoint.jointpos)) {
      ruko::logPrint(LL_ERROR, "Does not meet the joint angle diff limit, index:%d %d", static_cast<int>(i - 1),
                     static_cast<int>(i));
      return false;
    }
    if (!meetsDistDiff(current, track[i - 1].endPosition, track[i].endPosition)) {
      ruko::logPrint(LL_ERROR, "tool point cannot meet the dist limit, index:%d %d", static_cast<int>(i - 1),
                     static_cast<int>(i));
      return false;
    }
  }
  return true;
}

// ---- Filter and split ----------------------------------------------------------------------------------------

void TarvekServices::trackFilter(std::vector<FlangeAndToolInfo>& track, double cutoffHz) {
  const std::size_t n = track.size();
  if (n < 2) {
    return;
  }
  // One set of coefficients, from the cut-off, the 200 Hz rate and the damping, serves all six
  // joints.
  double coe[5];
  commonUtil::iir_low_filter_Init(cutoffHz, kFilterSampleRate, kFilterDamping, coe);
  // One buffer reused per joint: column j is copied out, filtered and written back.
  std::vector<double> joint(n);
  for (int j = 0; j < 6; ++j) {
    for (std::size_t i = 0; i < n; ++i) joint[i] = track[i].flangeWayPoint.jointpos[j];
    // In place: the filter keeps its input history apart from the outputs it writes.
    commonUtil::iir_low_filter_run(joint.data(), joint.data(), coe, static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i) track[i].flangeWayPoint.jointpos[j] = joint[i];
  }
  // The flange pose is rebuilt from the filtered joints; endPosition, which trackSplit and the
  // distance check read, is not changed here.
  for (FlangeAndToolInfo& point : track) {
    // A separate copy of the joints, so the input is kept apart from the waypoint robotFk writes.
    const double filtered[6] = {point.flangeWayPoint.jointpos[0], point.flangeWayPoint.jointpos[1],
                                point.flangeWayPoint.jointpos[2], point.flangeWayPoint.jointpos[3],
                                point.flangeWayPoint.jointpos[4], point.flangeWayPoint.jointpos[5]};
    RobotUtilService::robotFk(filtered, 6, point.flangeWayPoint);
  }
}

void TarvekServices::trackSplit(const std::vector<FlangeAndToolInfo>& track, std::vector<int>& split_start_index,
                                int splitLogLevel) {
  split_start_index.clear();
  if (track.empty()) {
    return;
  }
  // The list always begins with 0; a one-point track gives [0, 0].
  split_start_index.push_back(0);
  // `last` is the point that set the current direction; steps are measured from it, not from i -
  // 1, so repeated points are bridged. Points along x at 0, 1, 1, 0: step 0 to 1 sets +x, index 2
  // is skipped, index 1 to 3 points along -x, cosine -1, so 2 is pushed.
  std::size_t last = 0;
  bool haveDirection = false;
  rn::Pos direction{};
  double directionLength = 0;
  for (std::size_t i = 1; i < track.size(); ++i) {
    const rn::Pos& from = track[last].endPosition;
    const rn::Pos& to = track[i].endPosition;
    const rn::Pos d{to.x - from.x, to.y - from.y, to.z - from.z};
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len <= kSplitMinStep) {
      continue;
    }
    if (haveDirection) {
      // The cosine between the previous direction and this step; neither length can be zero, since
      // both are above kSplitMinStep.
      const double c = (direction.x * d.x + direction.y * d.y + direction.z * d.z) / (len * directionLength);
      if (c < kSplitCosLimit) {
        split_start_index.push_back(static_cast<int>(i - 1));
        ruko::logPrint(splitLogLevel, "movep split indx: %d", static_cast<int>(i - 1));
      }
    }
    last = i;
    direction = d;
    directionLength = len;
    haveDirection = true;
  }
  // A split index is at most n - 2, so this end index never repeats one.
  split_start_index.push_back(static_cast<int>(track.size() - 1));
}

int TarvekServices::trackSmoothAndSafeCheck(std::vector<FlangeAndToolInfo>& wayPointVector, bool isSafeCheck,
                                            bool isSmoothFilter, bool isSplit, std::vector<int>& splitPointIndex) {
  // Cleared first, so any failure returns an empty list.
  splitPointIndex.clear();
  if (isSafeCheck && !isMeetLimit(wayPointVector)) {
    ruko::logPrint(LL_ERROR, "Trajectory before filtering does not meet the limit.");
    return rn::ErrCode_Failed;
  }
  // Fewer than two points are never filtered: the filter's first two outputs copy two inputs.
  if (wayPointVector.size() >= 2) {
    if (isSmoothFilter) {
      trackFilter(wayPointVector);
    }
    if (isSafeCheck && !isMeetLimit(wayPointVector)) {
      ruko::logPrint(LL_ERROR, "Trajectory filted does not meet the limit.");
      return rn::ErrCode_Failed;
    }
  }
  // Checked after filtering: a two-point track is checked, passed through the filter and then
  // refused.
  if (wayPointVector.size() <= 2) {
    ruko::logPrint(LL_ERROR, "sdk log: track of %d points is too short, at least 3 are needed",
                   static_cast<int>(wayPointVector.size()));
    return rn::ErrCode_MotionWaypointVetorSizeError;
  }
  if (isSplit) {
    trackSplit(wayPointVector, splitPointIndex);
  } else {
    // Without a split the whole track is one segment.
    splitPointIndex = {0, static_cast<int>(wayPointVector.size() - 1)};
  }
  return rn::ErrnoSucc;
}
