// The track-file readers fed hostile lines and files. The first byte picks the reader, the rest is the text:
//   0: splitNumbers with the separator of the second byte, against an independent reading (std::getline at the
//      separator, atof of each field): the same count and the same values, bit for bit;
//   1: splitBlankSeparatedNumbers, against the same reading after trimming and collapsing runs of ' ';
//   2: a format-1 line (mm and degrees, ' '), 3: a format-10 line (metres and quaternion, ',');
//   4: a joint-angle line; 5 and 6: the text as a whole pose file of format 1 or 10.
// Promises: no crash or sanitizer report; a reader that succeeds hands out finite numbers when it says it
// refuses non-finite ones; a file gives at most one point per line, every point finite.

#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "track/tarvekservices.h"
#include "util/number_fields.h"

namespace rn = ruko_robot_namespace;

namespace {

void fail(const char* what) {
  __sanitizer_report_error_summary(what);
  __builtin_trap();
}

bool same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<double> referenceSplit(const std::string& text, char separator) {
  std::vector<double> out;
  std::istringstream in(text);
  std::string field;
  while (std::getline(in, field, separator)) out.push_back(std::atof(field.c_str()));
  return out;
}

std::string collapseBlanks(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(ch);
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void checkSplit(std::size_t count, const double* values, const std::vector<double>& want) {
  if (count != want.size()) fail("number count differs from the reference reading");
  for (std::size_t i = 0; i < count && i < 16; ++i) {
    if (!same(values[i], want[i])) fail("number differs from the reference reading");
  }
}

bool finite(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

std::string g_file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char path[] = "/tmp/ruko_fuzz_track_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) fail("no scratch file");
  close(fd);
  g_file = path;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] % 7;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  double values[16];
  switch (mode) {
    case 0: {
      if (text.empty()) return 0;
      const char separator = text[0];
      text.erase(0, 1);
      const std::size_t n = ruko::splitNumbers(text.c_str(), text.size(), separator, values, 16);
      checkSplit(n, values, referenceSplit(text, separator));
      break;
    }
    case 1: {
      const std::size_t n = ruko::splitBlankSeparatedNumbers(text.c_str(), text.size(), values, 16);
      checkSplit(n, values, referenceSplit(collapseBlanks(text), ' '));
      break;
    }
    case 2: {
      rn::Pos position{};
      rn::Rpy rpy{};
      TarvekServices::StringToPositionAndRpy(text, ' ', position, rpy);
      break;
    }
    case 3: {
      rn::Pos position{};
      rn::Ori quaternion{};
      TarvekServices::StringToPositionAndQuaternion(text, ',', position, quaternion);
      break;
    }
    case 4: {
      rn::wayPoint_S waypoint{};
      if (TarvekServices::jointLineToWaypoint(text, 1, waypoint) == 0) {
        const double pose[7] = {waypoint.cartPos.position.x, waypoint.cartPos.position.y, waypoint.cartPos.position.z,
                                waypoint.orientation.w,      waypoint.orientation.x,      waypoint.orientation.y,
                                waypoint.orientation.z};
        if (!finite(waypoint.jointpos, 6) || !finite(pose, 7)) fail("a joint line gave a waypoint that is not finite");
      }
      break;
    }
    default: {
      std::FILE* file = std::fopen(g_file.c_str(), "wb");
      if (file == nullptr) fail("scratch file not writable");
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
      const double reference[6] = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
      rn::ToolInEndDesc tool{};
      tool.toolInEndOrientation.w = 1.0;
      std::vector<TarvekServices::FlangeAndToolInfo> points;
      const rn::POSITION_ORIENTATION_TYPE type =
          mode == 5 ? rn::POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT : rn::POSITION_M_AND_QUATERNION_COMMA_SPLIT;
      TarvekServices::parseFileAsRoadpointSet(g_file.c_str(), type, reference, tool, points);
      std::size_t lines = 1;
      for (char ch : text) lines += ch == '\n' ? 1 : 0;
      if (points.size() > lines) fail("more points than lines");
      for (const auto& point : points) {
        const rn::wayPoint_S& wp = point.flangeWayPoint;
        const double pose[10] = {wp.cartPos.position.x, wp.cartPos.position.y, wp.cartPos.position.z,
                                 wp.orientation.w,      wp.orientation.x,      wp.orientation.y,
                                 wp.orientation.z,      point.endPosition.x,   point.endPosition.y,
                                 point.endPosition.z};
        if (!finite(wp.jointpos, 6) || !finite(pose, 10)) fail("a track point that is not finite");
      }
      break;
    }
  }
  return 0;
}
