// Track files: a file of tool poses turned into flange waypoints. Reading the file and solving every point
// can take long, so the GIL is released as for a controller call.

#include "bind_common.h"

namespace rukopy {

namespace {

using SI = ServiceInterface;

// One C++ form of HandlePosesFromFile, picked by the type of point it fills.
template <class Point>
py::tuple posesFromFile(PyFacade& self, const std::string& filePath, const std::vector<double>& reference,
                        rrn::ToolInEndDesc toolInEndDesc) {
  std::vector<Point> points;
  int code = 0;
  {
    GilRelease release;
    code = self.si().HandlePosesFromFile(filePath.c_str(), reference.data(), toolInEndDesc, points);
  }
  return py::make_tuple(code, points);
}

}  // namespace

void bindTrackFiles(FacadeClass& cls) {
  // Both C++ forms take the same inputs and differ in the output only: flangeOnly picks the form.
  cls.def(
      "HandlePosesFromFile",
      [](PyFacade& self, const std::string& filePath, const Doubles& referPointJointAngle,
         const rrn::ToolInEndDesc& toolInEndDesc, bool flangeOnly) {
        const std::vector<double> reference = joints6(referPointJointAngle);
        return flangeOnly ? posesFromFile<rrn::wayPoint_S>(self, filePath, reference, toolInEndDesc)
                          : posesFromFile<SI::FlangeAndToolInfo>(self, filePath, reference, toolInEndDesc);
      },
      py::arg("filePath"), py::arg("referPointJointAngle"), py::arg("toolInEndDesc"), py::kw_only(),
      py::arg("flangeOnly") = false,
      "-> (code, list of FlangeAndToolInfo), or (code, list of wayPoint_S) with flangeOnly=True. Reads "
      "\"x y z rx ry rz\" lines (mm, degrees); the points read before a failing line are returned too.");
}

}  // namespace rukopy
