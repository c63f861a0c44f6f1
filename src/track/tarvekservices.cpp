// Pose files, pose lists and joint-angle lines into track points.
#include "track/tarvekservices.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "geometry/robotutilservice.h"
#include "track/track_line_reader.h"
#include "util/diagnostic.h"
#include "util/finite.h"
#include "util/globalutil.h"
#include "util/log.h"
#include "util/number_fields.h"

namespace rn = ruko_robot_namespace;
using ruko::track::TrackLineReader;

namespace {

// An RPY line holds six numbers (a position, then three angles); a quaternion line holds seven (a
// position, then four quaternion components).
constexpr std::size_t kRpyValueCount = 6;
constexpr std::size_t kQuaternionValueCount = 7;

// The jump filter of the facade's reader: an angle step inside (kRotLimit, 2 pi - kRotLimit) is a jump (a
// step of almost a full turn is a wrap-around and passes); a coordinate step above kTranLimit (metres) too.
constexpr double kRotLimit = 0.2618;
// kRotWrapLimit = 2 pi - 0.2618, about 6.0214. A step of 6.2 lies above it and passes as a
// wrap-around; a step of 0.3 lies between the limits and is held back.
constexpr double kRotWrapLimit = 2 * 3.141592653589793 - kRotLimit;
constexpr double kTranLimit = 0.005;

// A count above INT_MAX is clamped so that the %d in the log lines never receives a value that
// overflows int.
int countForLog(std::size_t count) {
  return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

// Format 1 on a NUL-terminated text. With the blank as separator the collapse of blank runs is part of the
// split; any other separator works on the collapsed copy.
bool rpyLine(const char* text, std::size_t length, char splitSymbol, rn::Pos& position, rn::Rpy& rpy) {
  double values[kRpyValueCount];
  std::size_t count = 0;
  // With a blank separator, the blank-run splitter is called on the raw text, so no collapsed copy
  // is made.
  if (splitSymbol == ' ') {
    count = ruko::splitBlankSeparatedNumbers(text, length, values, kRpyValueCount);
  } else {
    const std::string collapsed = commonUtil::removeSurplusSpaces(std::string(text, length));
    count = ruko::splitNumbers(collapsed.c_str(), collapsed.size(), splitSymbol, values, kRpyValueCount);
  }
  // Any count other than six fails, so a line with five numbers is refused rather than completed
  // with zeros.
  if (count != kRpyValueCount) {
    ruko::logPrint(LL_ERROR, "StringToPositionAndRpy failed, doubleVector.size=%d", countForLog(count));
    return false;
  }
  // The six raw values are converted into position and rpy here, and only after the count check
  // has passed.
  commonUtil::mmDegToPositionAndRpy(values, position, rpy);
  return true;
}

bool quaternionLine(const char* text, std::size_t length, char splitSymbol, rn::Pos& position, rn::Ori& quaternion) {
  double values[kQuaternionValueCount];
  const std::size_t count = ruko::splitNumbers(text, length, splitSymbol, values, kQuaternionValueCount);
  if (count != kQuaternionValueCount) {
    ruko::logPrint(LL_ERROR, "StringToPositionAndQuaternion failed, doubleVector.size=%d", countForLog(count));
    return false;
  }
  // values[0..2] become the position and values[3..6] the quaternion, in the member order of
  // rn::Ori's initializer.
  position = rn::Pos{values[0], values[1], values[2]};
  quaternion = rn::Ori{values[3], values[4], values[5], values[6]};
  return true;
}

bool finiteRpyPose(const rn::Pos& position, const rn::Rpy& rpy) {
  const double v[6] = {position.x, position.y, position.z, rpy.rx, rpy.ry, rpy.rz};
  return ruko::allFinite(v, 6);
}

// The reference flange waypoint of a track: forward kinematics of the reference angles, checked to give a tool
// pose. The tool pose itself is not kept.
int referenceWaypoint(const double* referPointJointAngle, const rn::ToolInEndDesc& toolInEndDesc,
                      const char* fkFailLine, const char* toolFailLine, rn::wayPoint_S& reference) {
  // Forward kinematics writes the reference waypoint, whose joint angles seed the first IK of
  // every caller.
  int result = RobotUtilService::robotFk(referPointJointAngle, 6, reference);
  if (result != rn::ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "%s", fkFailLine);
    return result;
  }
  rn::Pos toolPosition{};
  rn::Ori toolOrientation{};
  // The tool pose computed here is discarded; only the result code matters, and a failure is
  // returned to the caller after its line is logged.
  result = RobotUtilService::base2BaseAdditionalTool(reference.cartPos.position, reference.orientation, toolInEndDesc,
                                                     toolPosition, toolOrientation);
  if (result != rn::ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "%s", toolFailLine);
  }
  return result;
}

// The start common to both file readers: the arguments, the reference waypoint (whose failure comes before a
// missing file's), then the file.
int beginTrackFile(const char* operation, const char* filePath, const double* referPointJointAngle,
                   const rn::ToolInEndDesc& toolInEndDesc, const char* fkFailLine, const char* toolFailLine,
                   rn::wayPoint_S& reference, TrackLineReader& reader) {
  // The null check comes before forward kinematics, so neither pointer is dereferenced when it is
  // null.
  if (filePath == nullptr || referPointJointAngle == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: %s: file path and reference joint angles must not be null.", operation);
    return rn::ErrCode_ParamError;
  }
  // The reference is computed before the file is opened, so a bad reference on a missing file
  // reports the FK or tool failure, not the missing file.
  const int result = referenceWaypoint(referPointJointAngle, toolInEndDesc, fkFailLine, toolFailLine, reference);
  if (result != rn::ErrnoSucc) {
    return result;
  }
  if (!reader.open(filePath)) {
    ruko::logPrint(LL_ERROR, "sdk log: track file was not found, path=%s", filePath);
    return rn::ErrCode_ParamError;
  }
  return rn::ErrnoSucc;
}

// The log line and code of a reader status other than Line; 0 for Line and End.
int readFailure(TrackLineReader::Status status, const TrackLineReader& reader, const char* filePath) {
  // TooLong and ReadError both map to ErrCode_ParamError with their own log lines; a loop that
  // ended on End therefore yields success.
  switch (status) {
    case TrackLineReader::Status::TooLong:
      ruko::logPrint(LL_ERROR, "sdk log: track file line longer than %d bytes, lineIndex = %d, path=%s",
                     static_cast<int>(TrackLineReader::kMaxLineLength), reader.lineIndex(), filePath);
      return rn::ErrCode_ParamError;
    case TrackLineReader::Status::ReadError:
      ruko::logPrint(LL_ERROR, "sdk log: track file could not be read, path=%s", filePath);
      return rn::ErrCode_ParamError;
    case TrackLineReader::Status::Line:
    case TrackLineReader::Status::End:
      break;
  }
  return rn::ErrnoSucc;
}

// A field such as "abc" or "12x" would be read as 0 or 12: on an arm a move to a place nobody wrote down.
int notANumber(int lineIndex) {
  ruko::logPrint(LL_ERROR, "sdk log: track file field is not a number, lineIndex = %d", lineIndex);
  return rn::ErrCode_ParamError;
}

// The separator of a joint-angle line as the joint reader takes it: the first character that cannot belong
// to a number; a line without one is a single field.
char jointLineSeparator(const std::string& line) {
  // Blanks, tabs and CR count as numeric, so "1.0,2.0" yields ',' while a blank-separated line
  // such as "1 2 3" yields '\n'.
  for (const char c : line) {
    const bool numeric = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' ||
                         c == ' ' || c == '\t' || c == '\r';
    if (!numeric) {
      return c;
    }
  }
  return '\n';
}

void logNotFinite(int lineIndex) {
  ruko::logPrint(LL_ERROR, "sdk log: track file value is not finite, lineIndex = %d", lineIndex);
}

// One coordinate or angle through the jump filter.
double unjumped(double value, double previous, bool isAngle) {
  // Example: for a coordinate with previous 0.100 and value 0.107, d = 0.007 > 0.005, so 0.100 is
  // kept; for an angle with previous 0.1 and value 0.4, d = 0.3 falls inside the window, so 0.1 is
  // kept.
  const double d = std::fabs(value - previous);
  if (isAngle) {
    return (kRotLimit < d && d < kRotWrapLimit) ? previous : value;
  }
  return d > kTranLimit ? previous : value;
}

}  // namespace

// ---- Lines ---------------------------------------------------------------------------------------------------

bool TarvekServices::StringToPositionAndRpy(const std::string& text, char splitSymbol, rn::Pos& position,
                                            rn::Rpy& rpy) {
  return rpyLine(text.c_str(), text.size(), splitSymbol, position, rpy);
}

bool TarvekServices::StringToPositionAndQuaternion(const std::string& text, char splitSymbol, rn::Pos& position,
                                                   rn::Ori& quaternion) {
  return quaternionLine(text.c_str(), text.size(), splitSymbol, position, quaternion);
}

int TarvekServices::jointLineToWaypoint(const std::string& line, int lineIndex, rn::wayPoint_S& waypoint) {
  double joints[6];
  // readJointString reports how many numbers it read; fewer than six refuses the line before any
  // field or finiteness check.
  const int count = RobotUtilService::readJointString(line, joints);
  if (count < 6) {
    ruko::logPrint(LL_ERROR, "sdk log: joint angle line holds %d of 6 numbers, lineIndex = %d", count, lineIndex);
    return rn::ErrCode_ParamError;
  }
  // The field check runs after the count check, so a line such as "1 2 3 4 5 6x" with six readable
  // numbers is still refused.
  if (!ruko::allFieldsAreNumbers(line.c_str(), line.size(), jointLineSeparator(line))) {
    ruko::logPrint(LL_ERROR, "sdk log: joint angle line field is not a number, lineIndex = %d", lineIndex);
    return rn::ErrCode_ParamError;
  }
  if (!ruko::allFinite(joints, 6)) {
    ruko::logPrint(LL_ERROR, "sdk log: joint angle line value is not finite, lineIndex = %d", lineIndex);
    return rn::ErrCode_ParamError;
  }
  // The waypoint is reset so that no field from an earlier point survives into the FK result.
  waypoint = rn::wayPoint_S{};
  return RobotUtilService::robotFk(joints, 6, waypoint);
}

// ---- Files and lists -----------------------------------------------------------------------------------------

int TarvekServices::parseFileAsRoadpointSet(const char* filePath, rn::POSITION_ORIENTATION_TYPE poseType,
                                            const double* referPointJointAngle, const rn::ToolInEndDesc& toolInEndDesc,
                                            std::vector<FlangeAndToolInfo>& roadpointInfoVector) {
  // The vector is cleared on entry; a line that fails later stops the loop, but the points pushed
  // before it stay in the vector.
  roadpointInfoVector.clear();
  // Only the blank-separated mm/RPY form and the comma-separated m/quaternion form are read; the
  // path is logged as "(null)" when it is missing.
  if (poseType != rn::POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT && poseType != rn::POSITION_M_AND_QUATERNION_COMMA_SPLIT) {
    ruko::logPrint(LL_ERROR, "sdk log: track file pose type %d is not supported, path=%s", static_cast<int>(poseType),
                   filePath != nullptr ? filePath : "(null)");
    return rn::ErrCode_ParamError;
  }
  rn::wayPoint_S waypoint{};
  TrackLineReader reader;
  int result = beginTrackFile("parseFileAsRoadpointSet", filePath, referPointJointAngle, toolInEndDesc,
                              "sdk log: reference point fk failed",
                              "sdk log: reference point baseToBaseAdditionalTool failed", waypoint, reader);
  if (result != rn::ErrnoSucc) {
    return result;
  }
  // status starts as End so that readFailure sees a defined value whichever way the loop ends.
  TrackLineReader::Status status = TrackLineReader::Status::End;
  // result is tested before next(), so once a line fails no further line is read and status keeps
  // the last value it was given.
  while (result == rn::ErrnoSucc && (status = reader.next()) == TrackLineReader::Status::Line) {
    const int lineIndex = reader.lineIndex();
    rn::Pos position{};
    rn::Ori quaternion{};
    if (poseType == rn::POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT) {
      rn::Rpy rpy{};
      // RPY lines are always split on a blank; the count check runs first, then the field check,
      // then the finiteness check.
      if (!rpyLine(reader.text(), reader.length(), ' ', position, rpy)) {
        ruko::logPrint(LL_ERROR, "sdk log: StringToPositionAndRpy failed, lineIndex = %d", lineIndex);
        result = rn::ErrCode_Failed;
        break;
      }
      if (!ruko::allFieldsAreNumbers(reader.text(), reader.length(), ' ')) {
        result = notANumber(lineIndex);
        break;
      }
      if (!finiteRpyPose(position, rpy)) {
        logNotFinite(lineIndex);
        result = rn::ErrCode_ParamError;
        break;
      }
      // Converting RPY to a quaternion lets both branches feed the same IK call and the same
      // stored pose.
      result = RobotUtilService::RPYToQuaternion(rpy, quaternion);
      if (result != rn::ErrnoSucc) {
        ruko::logPrint(LL_ERROR, "sdk log: RPYToQuaternion failed, lineIndex = %d", lineIndex);
        break;
      }
    } else {
      // Quaternion lines are always split on a comma, without the blank-collapsing step that the
      // RPY path uses.
      if (!quaternionLine(reader.text(), reader.length(), ',', position, quaternion)) {
        ruko::logPrint(LL_ERROR, "StringToPositionAndQuaternion failed, lineIndex = %d", lineIndex);
        result = rn::ErrCode_Failed;
        break;
      }
      if (!ruko::allFieldsAreNumbers(reader.text(), reader.length(), ',')) {
        result = notANumber(lineIndex);
        break;
      }
      if (!ruko::finitePose(position, quaternion)) {
        logNotFinite(lineIndex);
        result = rn::ErrCode_ParamError;
        break;
      }
    }
    // The output may be the reference: a solver that wrote its output before reading all of the reference
    // would otherwise seed itself with half a solution.
    double seed[6];
    for (int j = 0; j < 6; ++j) seed[j] = waypoint.jointpos[j];
    // Each line is seeded with the joints of the previous solution, starting from the reference
    // waypoint's joints.
    result = RobotUtilService::robotServiceIkBasedOnTcp(seed, position, quaternion, toolInEndDesc, waypoint);
    if (result != rn::ErrnoSucc) {
      ruko::logPrint(LL_ERROR, "sdk log: Tcp ik failed. lineIndex:%d", lineIndex);
    }
    roadpointInfoVector.push_back(FlangeAndToolInfo{waypoint, position, quaternion});
  }
  // The reader status is checked only when no line has failed, so a TooLong or ReadError never
  // replaces an earlier error.
  if (result == rn::ErrnoSucc) {
    result = readFailure(status, reader, filePath);
  }
  // The info line appears only on success with at least one point; an empty file returns success
  // silently.
  if (result == rn::ErrnoSucc && !roadpointInfoVector.empty()) {
    ruko::logPrint(LL_INFO, "Parse the track file as a collection of waypoints, filePath:%s roadpointCount:%d",
                   filePath, countForLog(roadpointInfoVector.size()));
  }
  return result;
}

int TarvekServices::parsePoseListToRoadpointSet(const std::vector<rn::PositionAndQuaternion>& poses,
                                                const double* referPointJointAngle,
                                                const rn::ToolInEndDesc& toolInEndDesc,
                                                std::vector<FlangeAndToolInfo>& roadpointInfoVector) {
  roadpointInfoVector.clear();
  // Only the reference pointer is checked; an empty pose list gives success and an empty vector
  // once the reference waypoint passes.
  if (referPointJointAngle == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: parsePoseListToRoadpointSet: reference joint angles must not be null.");
    return rn::ErrCode_ParamError;
  }
  rn::wayPoint_S waypoint{};
  int result = referenceWaypoint(referPointJointAngle, toolInEndDesc, "sdk log: reference point fk failed",
                                 "sdk log: reference point baseToBaseAdditionalTool failed", waypoint);
  if (result != rn::ErrnoSucc) {
    return result;
  }
  roadpointInfoVector.reserve(poses.size());
  for (std::size_t i = 0; i < poses.size(); ++i) {
    const rn::PositionAndQuaternion& pose = poses[i];
    double seed[6];
    for (int j = 0; j < 6; ++j) seed[j] = waypoint.jointpos[j];
    // Each IK is seeded from the previous solution, exactly as in the file reader.
    result = RobotUtilService::robotServiceIkBasedOnTcp(seed, pose.position, pose.quaternion, toolInEndDesc, waypoint);
    if (result != rn::ErrnoSucc) {
      ruko::logPrint(LL_ERROR, "sdk log: Tcp ik failed. index:%d", countForLog(i + 1));
      // Unlike the file reader, the vector is cleared on IK failure, so the caller gets every
      // point or none.
      roadpointInfoVector.clear();
      return result;
    }
    roadpointInfoVector.push_back(FlangeAndToolInfo{waypoint, pose.position, pose.quaternion});
  }
  return rn::ErrnoSucc;
}

int TarvekServices::handlePosesFromFileWithJumpFilter(const char* filePath, const double* referPointJointAngle,
                                                      const rn::ToolInEndDesc& toolInEndDesc,
                                                      std::vector<FlangeAndToolInfo>& wayPointVector) {
  wayPointVector.clear();
  rn::wayPoint_S waypoint{};
  TrackLineReader reader;
  int result = beginTrackFile("HandlePosesFromFile", filePath, referPointJointAngle, toolInEndDesc,
                              "sdk log: robot fk failed", "sdk log: baseToBaseAdditionalTool failed", waypoint, reader);
  if (result != rn::ErrnoSucc) {
    return result;
  }
  // baseFrame is initialised once and passed to user2BaseCoordinate for every point, turning each
  // tool pose into a flange pose.
  rn::CoordCalibrateByJointAngleAndTool baseFrame;
  RobotUtilService::initCoordCalibrateByJointAngleAndToolDataType(baseFrame);
  rn::Pos previousPosition{};
  rn::Rpy previousRpy{};
  // n counts the points accepted so far; the first point (n == 0) is never filtered and seeds the
  // previous values.
  int n = 0;
  // Points of which the filter held at least one value back: a file of coarse steps may never leave its first
  // point, and the caller must be told rather than see a quiet success.
  int heldCount = 0;
  int firstHeldLine = 0;
  TrackLineReader::Status status = TrackLineReader::Status::End;
  while (result == rn::ErrnoSucc && (status = reader.next()) == TrackLineReader::Status::Line) {
    rn::Pos position{};
    rn::Rpy rpy{};
    double values[kRpyValueCount];
    if (ruko::splitBlankSeparatedNumbers(reader.text(), reader.length(), values, kRpyValueCount) < kRpyValueCount) {
      ruko::diagnostic(ruko::DiagnosticStream::Out, LL_ERROR, "StringToPositionAndRpy failed.\n");
      result = rn::ErrCode_Failed;
      break;
    }
    if (!ruko::allFieldsAreNumbers(reader.text(), reader.length(), ' ')) {
      result = notANumber(reader.lineIndex());
      break;
    }
    commonUtil::mmDegToPositionAndRpy(values, position, rpy);
    if (!finiteRpyPose(position, rpy)) {
      logNotFinite(reader.lineIndex());
      result = rn::ErrCode_ParamError;
      break;
    }
    ruko::diagnostic(ruko::DiagnosticStream::Out, LL_DEBUG, "toolEndPosition:%g %g %g\n", position.x, position.y,
                     position.z);
    if (n > 0) {
      // The values as read are kept so that a point can be counted as held if the filter changed
      // any one of them.
      const double read[6] = {position.x, position.y, position.z, rpy.rx, rpy.ry, rpy.rz};
      position.x = unjumped(position.x, previousPosition.x, false);
      position.y = unjumped(position.y, previousPosition.y, false);
      position.z = unjumped(position.z, previousPosition.z, false);
      rpy.rx = unjumped(rpy.rx, previousRpy.rx, true);
      rpy.ry = unjumped(rpy.ry, previousRpy.ry, true);
      rpy.rz = unjumped(rpy.rz, previousRpy.rz, true);
      const double kept[6] = {position.x, position.y, position.z, rpy.rx, rpy.ry, rpy.rz};
      if (!std::equal(read, read + 6, kept)) {
        if (heldCount == 0) firstHeldLine = reader.lineIndex();
        ++heldCount;
      }
    }
    // The kept values, not the read ones, become the reference for the next line. Example: x of 0,
    // 0.006, 0.012 gives steps of 0.006 and 0.012 from the held 0, so both later points stay at 0.
    previousPosition = position;
    previousRpy = rpy;
    ++n;
    rn::Ori quaternion{};
    // n has already been incremented, so the index in this and the following log lines is 1-based.
    if (RobotUtilService::RPYToQuaternion(rpy, quaternion) != rn::ErrnoSucc) {
      ruko::logPrint(LL_ERROR, "sdk log: RPYToQuaternion failed. waypoint index:%d", n);
      result = rn::ErrCode_Failed;
      break;
    }
    rn::Pos flangePosition{};
    rn::Ori flangeOrientation{};
    if (RobotUtilService::user2BaseCoordinate(position, quaternion, baseFrame, toolInEndDesc, flangePosition,
                                              flangeOrientation) != rn::ErrnoSucc) {
      ruko::logPrint(LL_ERROR, "sdk log: ToolPoint to flangePoint failed. waypoint index:%d", n);
      result = rn::ErrCode_UserToBaseConvertFailed;
      break;
    }
    double seed[6];
    for (int j = 0; j < 6; ++j) seed[j] = waypoint.jointpos[j];
    // IK is seeded from the previous point's joints, and a failure stops the loop with
    // ErrCode_IkFailed.
    if (RobotUtilService::robotIk(seed, flangePosition, flangeOrientation, waypoint) != rn::ErrnoSucc) {
      ruko::logPrint(LL_ERROR, "sdk log: Ik failed. waypoint index:%d", n);
      result = rn::ErrCode_IkFailed;
      break;
    }
    wayPointVector.push_back(FlangeAndToolInfo{waypoint, position, quaternion});
  }
  if (result == rn::ErrnoSucc) {
    result = readFailure(status, reader, filePath);
  }
  // The warning is logged whatever the result, so points held before a failing line are still
  // reported.
  if (heldCount > 0) {
    ruko::logPrint(LL_WARN,
                   "sdk log: jump filter held %d points back (a step over 5 mm or 15 degrees), first lineIndex = %d",
                   heldCount, firstHeldLine);
  }
  // On success with at least one point, the count is logged at info level; the clamp keeps a
  // vector over INT_MAX points from overflowing the %d.
  if (result == rn::ErrnoSucc && !wayPointVector.empty()) {
    ruko::logPrint(LL_INFO, "waypoint count:%d", countForLog(wayPointVector.size()));
  }
  return result;
}
