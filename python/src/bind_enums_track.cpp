// Enumerations of track files, exported at module level like the others (`ruko.POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT`)
// and accepted as ints.

#include "bind_common.h"

namespace rukopy {

void bindTrackEnums(py::module_& m) {
  py::enum_<rrn::POSITION_ORIENTATION_TYPE>(m, "POSITION_ORIENTATION_TYPE", py::arithmetic())
      .value("POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT", rrn::POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT)
      .value("POSITION_M_AND_QUATERNION_COMMA_SPLIT", rrn::POSITION_M_AND_QUATERNION_COMMA_SPLIT)
      .export_values();
  py::implicitly_convertible<py::int_, rrn::POSITION_ORIENTATION_TYPE>();
}

}  // namespace rukopy
