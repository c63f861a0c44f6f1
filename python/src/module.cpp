// The `ruko._ruko` extension: the public records and enumerations and `ServiceInterface`, one Python
// method per facade method. The Pythonic layer (`ruko.connect`, `ruko.Robot`) is python/ruko/__init__.py.

#include "bind_common.h"

using namespace rukopy;

namespace {
unsigned long g_mainThreadIdent = 0;
}  // namespace

unsigned long rukopy::mainThreadIdent() {
  return g_mainThreadIdent;
}

PYBIND11_MODULE(_ruko, m) {
  m.doc() =
      "The ruko SDK's facade and records. Output parameters come back as return values: "
      "code, joints = robot.robotServiceGetJointAngleInfo().";
  m.def("version", &ruko_sdk_version, "The library's version text.");
  g_mainThreadIdent = py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();

  bindEnums(m);
  bindGeometryRecords(m);
  bindStatusRecords(m);
  bindTrackEnums(m);
  bindTrackRecords(m);
  bindConveyorRecords(m);
  bindLogging(m);

  FacadeClass facade(m, "ServiceInterface",
                     "One robot connection. Methods return the library's codes (0 success); outputs come back as "
                     "return values. Callbacks run on the library's threads with the GIL held.");
  bindConnection(facade);
  bindController(facade);
  bindIo(facade);
  bindMotion(facade);
  bindKinematics(facade, m);
  bindTrackFiles(facade);
  bindTrackRuns(facade);
  bindTeach(facade);
  bindTargetMoves(facade);
  bindForceControl(facade);
  bindConveyor(facade);
  bindArmKinematics(facade, m);
  bindArmKinematicsBatch(m);

  // Before the interpreter goes away: no library thread may call into Python after this.
  py::module_::import("atexit").attr("register")(py::cpp_function([] { releaseAll(); }));
}
