// Records of track files.

#include "bind_common.h"
#include "record_fields.h"

namespace rukopy {

void bindTrackRecords(py::module_& m) {
  using R = rrn::FlangeAndToolInfo;
  // Each F(name) from record_fields.h appends .field("name", &R::name) to the builder, so the
  // three fields keep their C++ names in Python; .done() closes the chain.
  Record<R>(m, "FlangeAndToolInfo",
            "One point of a prepared track: the flange waypoint and the tool pose read (base frame, m).")
      F(flangeWayPoint) F(endPosition) F(endOrientation)
          .done();
}

}  // namespace rukopy
