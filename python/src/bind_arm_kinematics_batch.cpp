// The batch methods of ruko.ArmKinematics: numpy arrays in and out, the GIL released for the whole batch.
//
// Inputs are read as C-contiguous float64 (other dtypes and layouts are converted once, lists too); outputs are
// new arrays made before the GIL is released, so the batch touches no Python object while it runs.

#include <pybind11/numpy.h>

#include <cstdint>
#include <initializer_list>
#include <limits>

#include "bind_common.h"
#include "ruko_sdk/arm_kinematics.h"

namespace rukopy {

namespace {

using AK = ruko::ArmKinematics;
using InArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Codes = py::array_t<std::int32_t>;

// The rows of an N x width array; ValueError for any other shape, or more rows than an int counts.
int rowsOf(const InArray& a, py::ssize_t width, const char* what) {
  if (a.ndim() != 2 || a.shape(1) != width) {
    std::string shape = "(";
    for (py::ssize_t d = 0; d < a.ndim(); ++d) shape += (d ? ", " : "") + std::to_string(a.shape(d));
    throw py::value_error(std::string(what) + ": an array of shape (N, " + std::to_string(width) + ") expected, got " +
                          shape + (a.ndim() == 1 ? ",)" : ")"));
  }
  if (a.shape(0) > std::numeric_limits<int>::max()) throw py::value_error(std::string(what) + ": too many rows");
  return static_cast<int>(a.shape(0));
}

py::array_t<double> outArray(std::vector<py::ssize_t> shape) {
  return py::array_t<double>(shape);
}

void needThreads(int threads) {
  if (threads < 1) throw py::value_error("threads: at least 1 expected, got " + std::to_string(threads));
}

// Runs the C++ batch without the GIL. A call the library refuses as a whole (an object without an arm, an
// unusable range) writes no row: then every row gets the call's code and NaN, as if each had failed alone.
constexpr std::int32_t kNotRun = -1;

template <typename Batch>
void runBatch(int n, std::int32_t* codes, std::initializer_list<std::pair<double*, py::ssize_t>> outputs,
              std::int32_t* counts, const Batch& batch) {
  std::fill(codes, codes + n, kNotRun);
  int rc = 0;
  {
    GilRelease release;  // a batch may log through a Python callback; parks at interpreter exit
    rc = batch();
  }
  if (rc == 0 || n == 0 || codes[0] != kNotRun) return;
  std::fill(codes, codes + n, rc);
  for (const auto& [data, size] : outputs) std::fill(data, data + size, std::numeric_limits<double>::quiet_NaN());
  if (counts != nullptr) std::fill(counts, counts + n, 0);
}

}  // namespace

void bindArmKinematicsBatch(py::module_& m) {
  auto ak = py::reinterpret_borrow<py::class_<AK>>(m.attr("ArmKinematics"));

  ak.def(
      "forwardKinematicsBatch",
      [](const AK& self, const InArray& joints, int threads) {
        const int n = rowsOf(joints, 6, "jointAngles");
        needThreads(threads);
        auto poses = outArray({n, 7});
        Codes codes(n);
        const double* in = joints.data();
        double* out = poses.mutable_data();
        std::int32_t* c = codes.mutable_data();
        runBatch(n, c, {{out, poses.size()}}, nullptr,
                 [&] { return self.forwardKinematicsBatch(in, n, out, c, threads); });
        return std::make_tuple(codes, poses);
      },
      py::arg("jointAngles"), py::arg("threads") = 1,
      "-> (codes, poses): forward kinematics of an (N, 6) array of joint angles; poses (N, 7) as x, y, z, qw, qx, "
      "qy, qz, a failed row NaN; codes (N,) int32, each row's code as forwardKinematics gives it. `threads` "
      "splits the rows into that many contiguous chunks. Bit for bit the one-pose results.");
  ak.def(
      "inverseKinematicsBatch",
      [](const AK& self, const InArray& poses, const Doubles& reference, bool chained,
         std::optional<rrn::JointRangeOfMotion> range, int threads) {
        const int n = rowsOf(poses, 7, "poses");
        const std::vector<double> ref = joints6(reference);
        needThreads(threads);
        auto joints = outArray({n, 6});
        Codes codes(n);
        const double* in = poses.data();
        double* out = joints.mutable_data();
        std::int32_t* c = codes.mutable_data();
        const rrn::JointRangeOfMotion* r = range ? &*range : nullptr;
        const auto mode = chained ? ruko::IkBatchReference::Chained : ruko::IkBatchReference::Fixed;
        runBatch(n, c, {{out, joints.size()}}, nullptr,
                 [&] { return self.inverseKinematicsBatch(in, n, ref.data(), mode, out, c, r, threads); });
        return std::make_tuple(codes, joints);
      },
      py::arg("poses"), py::arg("referenceJointAngle"), py::arg("chained") = false, py::arg("range") = py::none(),
      py::arg("threads") = 1,
      "-> (codes, joints): the solution of each row of an (N, 7) array of poses nearest to its reference; joints "
      "(N, 6), a failed row NaN. The reference of every row is `referenceJointAngle`, or with chained=True that "
      "of the first row only, each later row's being the solution before it (one thread then).");
  ak.def(
      "inverseKinematicsAllBatch",
      [](const AK& self, const InArray& poses, std::optional<rrn::JointRangeOfMotion> range, int threads) {
        const int n = rowsOf(poses, 7, "poses");
        needThreads(threads);
        auto solutions = outArray({n, 8, 6});
        Codes counts(n), codes(n);
        const double* in = poses.data();
        double* out = solutions.mutable_data();
        std::int32_t* k = counts.mutable_data();
        std::int32_t* c = codes.mutable_data();
        const rrn::JointRangeOfMotion* r = range ? &*range : nullptr;
        runBatch(n, c, {{out, solutions.size()}}, k,
                 [&] { return self.inverseKinematicsAllBatch(in, n, out, k, c, r, threads); });
        return std::make_tuple(codes, counts, solutions);
      },
      py::arg("poses"), py::arg("range") = py::none(), py::arg("threads") = 1,
      "-> (codes, counts, solutions): every solution of each row of an (N, 7) array of poses; solutions "
      "(N, 8, 6), row i's in solutions[i, :counts[i]], the rest NaN.");
  ak.def(
      "jacobianBatch",
      [](const AK& self, const InArray& joints, int threads) {
        const int n = rowsOf(joints, 6, "jointAngles");
        needThreads(threads);
        auto jacobians = outArray({n, 6, 6});
        Codes codes(n);
        const double* in = joints.data();
        double* out = jacobians.mutable_data();
        std::int32_t* c = codes.mutable_data();
        runBatch(n, c, {{out, jacobians.size()}}, nullptr, [&] { return self.jacobianBatch(in, n, out, c, threads); });
        return std::make_tuple(codes, jacobians);
      },
      py::arg("jointAngles"), py::arg("threads") = 1,
      "-> (codes, jacobians): the Jacobian of each row of an (N, 6) array of joint angles, (N, 6, 6), a failed "
      "row NaN.");
}

}  // namespace rukopy
