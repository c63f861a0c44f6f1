// Records of recognition (the opaque parameter block of a vision or sensing function).

#include "bind_common.h"
#include "record_fields.h"

namespace rukopy {

namespace {
// Taken from the declared array size, so the getter and the setter below both follow the struct
// definition.
constexpr std::size_t kSize = sizeof(rrn::RobotRecongnitionParam::data);
}  // namespace

// Registers the single recognition record. Its data field gets a hand-written property because it
// is a raw byte array.
void bindConveyorRecords(py::module_& m) {
  using R = rrn::RobotRecongnitionParam;
  Record<R>(m, "RobotRecongnitionParam",
            "A recognition parameter block: its type byte and `length` valid bytes of `data` (at most 255 travel). "
            "`data` reads as all 256 bytes; assigning fewer bytes zeroes the rest.") F(type) F(length)
      .property(
          "data", [](const R& r) { return py::bytes(reinterpret_cast<const char*>(r.data), kSize); },
          [](R& r, const py::bytes& value) {
            // Converted to std::string so the length can be checked and the bytes copied.
            const std::string bytes = value;
            if (bytes.size() > kSize) {
              throw py::value_error("data: at most " + std::to_string(kSize) + " bytes, got " +
                                    std::to_string(bytes.size()));
            }
            // Zeroing comes first so a short assignment leaves no old bytes behind. Assigning 3
            // bytes writes bytes 0 to 2 and leaves bytes 3 to kSize-1 at zero. `length` is not
            // updated here.
            std::memset(r.data, 0, kSize);
            std::memcpy(r.data, bytes.data(), bytes.size());
          })
      .done();
}

}  // namespace rukopy
