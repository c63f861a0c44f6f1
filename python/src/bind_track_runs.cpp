// Prepared tracks and running them. Preparations read files and solve every point, runs move the arm: none
// holds the GIL, so the MoveP progress callback (ServiceInterface.robotServiceRegisterMovepProgressNotify)
// and other Python threads run meanwhile.

#include "bind_common.h"

namespace rukopy {

namespace {
using SI = ServiceInterface;
}  // namespace

// Where a lambda uses GilRelease, arguments are converted to C++ first while the GIL is still
// held, and only the library call runs without it.
void bindTrackRuns(FacadeClass& cls) {
  cls.def(
      "parseFileAsRoadpointCollection",
      [](PyFacade& self, const std::string& filePath, rrn::POSITION_ORIENTATION_TYPE poseType,
         const Doubles& referPointJointAngle, const rrn::ToolInEndDesc& toolInEndDesc) {
        // The reference angles are converted from Python before the release, since touching Python
        // objects needs the GIL.
        const std::vector<double> reference = joints6(referPointJointAngle);
        std::vector<rrn::wayPoint_S> points;
        // The release lasts to the end of the lambda; std::make_tuple builds only C++ values, and
        // pybind11 converts them to Python after the guard is gone and the GIL is back.
        GilRelease release;
        const int code = self.si().parseFileAsRoadpointCollection(filePath.c_str(), poseType, reference.data(),
                                                                  toolInEndDesc, points);
        // Moving the point list into the tuple saves copying a track that may have many waypoints.
        return std::make_tuple(code, std::move(points));
      },
      py::arg("filePath"), py::arg("poseType"), py::arg("referPointJointAngle"), py::arg("toolInEndDesc"),
      "-> (code, list of wayPoint_S): the checked preparation of a pose file (line format poseType).");
  cls.def(
      "parsePoseListeAsRoadpointCollection",
      [](PyFacade& self, const Doubles& referPointJointAngle, const rrn::ToolInEndDesc& toolInEndDesc,
         const std::vector<rrn::PositionAndQuaternion>& toolEndPoseVector) {
        const std::vector<double> reference = joints6(referPointJointAngle);
        std::vector<rrn::wayPoint_S> points;
        GilRelease release;
        const int code =
            self.si().parsePoseListeAsRoadpointCollection(reference.data(), toolInEndDesc, toolEndPoseVector, points);
        return std::make_tuple(code, std::move(points));
      },
      py::arg("referPointJointAngle"), py::arg("toolInEndDesc"), py::arg("toolEndPoseVector"),
      "-> (code, list of wayPoint_S): the checked preparation of a list of PositionAndQuaternion tool poses.");
  // Unlike the two parse calls above, only the first waypoint is returned here; the rest of the
  // prepared track stays in the facade object.
  cls.def(
      "parseRoadPointFileAndCacheResult",
      [](PyFacade& self, const std::string& filePath, const Doubles& referPointJointAngle,
         rrn::ToolInEndDesc toolInEndDesc) {
        const std::vector<double> reference = joints6(referPointJointAngle);
        rrn::wayPoint_S first{};
        GilRelease release;
        const int code =
            self.si().parseRoadPointFileAndCacheResult(filePath.c_str(), reference.data(), toolInEndDesc, first);
        return std::make_tuple(code, first);
      },
      py::arg("filePath"), py::arg("referPointJointAngle"), py::arg("toolInEndDesc"),
      "-> (code, first wayPoint_S): the checked preparation, kept by this object.");

  // Both C++ forms take the same inputs: cache=True fills the process-wide cache that moveTarvekTrack() runs.
  cls.def(
      "tarvekRoadPointHandle",
      [](PyFacade& self, const std::string& filePath, const Doubles& referPointJointAngle,
         rrn::ToolInEndDesc toolInEndDesc, bool cache) -> py::tuple {
        const std::vector<double> reference = joints6(referPointJointAngle);
        // Each branch releases the GIL in its own inner block, because py::make_tuple creates
        // Python objects and must run after the GIL is taken back.
        if (cache) {
          rrn::wayPoint_S first{};
          int code = 0;
          {
            GilRelease release;
            code = self.si().tarvekRoadPointHandle(filePath.c_str(), reference.data(), toolInEndDesc, first);
          }
          // The inner block has closed here, so the GIL is held again while the Python tuple is
          // built.
          return py::make_tuple(code, first);
        }
        std::vector<SI::FlangeAndToolInfo> points;
        std::vector<int> splits;
        int code = 0;
        {
          GilRelease release;
          // This form fills the whole point list and the split indices, and the cache is left
          // untouched.
          code = self.si().tarvekRoadPointHandle(filePath.c_str(), reference.data(), toolInEndDesc, points, splits);
        }
        return py::make_tuple(code, points, splits);
      },
      py::arg("filePath"), py::arg("referPointJointAngle"), py::arg("toolInEndDesc"), py::kw_only(),
      py::arg("cache") = false,
      "-> (code, list of FlangeAndToolInfo, segment boundaries); with cache=True -> (code, first wayPoint_S) "
      "and the track replaces the process-wide cache that moveTarvekTrack() runs.");

  // Two Python overloads share this name: pybind11 tries this one with three arguments first, and
  // a call with no arguments falls through to the fwdAs<> form below.
  cls.def(
      "moveTarvekTrack",
      [](PyFacade& self, const std::string& filePath, const Doubles& referPointJointAngle,
         rrn::ToolInEndDesc toolInEndDesc) {
        std::vector<double> reference = joints6(referPointJointAngle);
        GilRelease release;
        return self.si().moveTarvekTrack(filePath.c_str(), reference.data(), toolInEndDesc);
      },
      py::arg("filePath"), py::arg("referPointJointAngle"), py::arg("toolInEndDesc"),
      "Prepares the file, moves to its first point and runs it (blocking).");
  // fwdAs<> with no types selects the parameterless C++ overload, the one that runs the cache
  // filled by tarvekRoadPointHandle(cache=True).
  cls.def("moveTarvekTrack", fwdAs<>(&SI::moveTarvekTrack), kNoGil,
          "Runs the cached track from where the arm is and empties the cache.");
  cls.def("moveCacheTrack", fwd(&SI::moveCacheTrack), kNoGil, "moveTarvekTrack().");
}

}  // namespace rukopy
