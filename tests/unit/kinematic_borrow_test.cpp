// The borrowed kinematic parameters (borrowKinematicParams(): no reference held) stay valid for the whole
// computation that borrowed them, even when a log line in the middle of it runs an application log callback
// that publishes new parameters and runs kinematics on the same thread (what happens on the receive thread
// for every joint-angle push). A read of the borrowed snapshot after such a line is a use after free, which
// AddressSanitizer reports; the table holds the inputs that make each borrowing entry point log.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include "geometry/robotutilservice.h"
#include "kinematics/ikfunc.h"
#include "kinematics/kinematic_store.h"
#include "util/robotlogprint.h"

namespace rn = ruko_robot_namespace;

namespace {

const double kValid[6] = {0.1, -0.2, 0.9, 0.3, 1.2, -0.4};
const double kHuge = std::numeric_limits<double>::max();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Publishes a new snapshot: the previous one is then held only by the readers' caches.
void publishNew() {
  ruko::updateKinematicParams([](ruko::KinematicParams& p) {
    p.joint6Rot360 = !p.joint6Rot360;  // stored only, changes no result
    return true;
  });
}

// While alive, every log line on this thread publishes new parameters and runs kinematics through the store,
// which refreshes this thread's snapshot and so releases the one a caller may have borrowed.
class KinematicsInLogCallback {
 public:
  KinematicsInLogCallback() : m_thread(std::this_thread::get_id()) {
    RobotLogPrint::createRobotLogPrint()->registerRobotLogPrintCallback(&KinematicsInLogCallback::onLine, this);
  }
  ~KinematicsInLogCallback() { RobotLogPrint::getRobotLogPrintPtr()->registerRobotLogPrintCallback(nullptr, nullptr); }
  KinematicsInLogCallback(const KinematicsInLogCallback&) = delete;
  KinematicsInLogCallback& operator=(const KinematicsInLogCallback&) = delete;

  int lines = 0;

 private:
  static void onLine(rn::LOG_LEVEL, const char*, void* arg) {
    auto* self = static_cast<KinematicsInLogCallback*>(arg);
    if (std::this_thread::get_id() != self->m_thread) return;
    ++self->lines;
    publishNew();
    rn::wayPoint_S out{};
    RobotUtilService::robotFk(kValid, 6, out);
  }

  std::thread::id m_thread;
};

}  // namespace

TEST(KinematicBorrow, ALogCallbackRunningKinematicsNeverReleasesTheBorrowedSnapshot) {
  ruko::ScopedKinematicParamsRestore restore;
  // A pose the arm reaches, and one far out of reach.
  wayPoint_S reachable{};
  for (int i = 0; i < 6; ++i) reachable.jointpos[i] = kValid[i];
  ASSERT_TRUE(Ikfunc::ArmFk(reachable));

  const struct {
    const char* name;
    bool logs;  // the row makes the entry point log (else the callback never runs)
    std::function<void()> call;
  } cases[] = {
      {"robotFk valid", false,
       [] {
         rn::wayPoint_S w{};
         RobotUtilService::robotFk(kValid, 6, w);
       }},
      {"robotFk wrong size", true,
       [] {
         rn::wayPoint_S w{};
         RobotUtilService::robotFk(kValid, 5, w);
       }},
      {"robotFk not finite", true,
       [] {
         const double q[6] = {kNaN, 0, 0, 0, 0, 0};
         rn::wayPoint_S w{};
         RobotUtilService::robotFk(q, 6, w);
       }},
      {"robotFk overflowing result", true,
       [] {
         const double q[6] = {kHuge, -kHuge, kHuge, kHuge, -kHuge, kHuge};
         rn::wayPoint_S w{};
         RobotUtilService::robotFk(q, 6, w);
       }},
      {"ArmFk pose", false,
       [] {
         Pos p{};
         Ori o{};
         Ikfunc::ArmFk(p, o, kValid, false);
       }},
      {"ArmFk overflowing pose", false,
       [] {
         const double q[6] = {kHuge, -kHuge, kHuge, kHuge, -kHuge, kHuge};
         Pos p{};
         Ori o{};
         Ikfunc::ArmFk(p, o, q, true);
       }},
      {"ArmFk matrices", false,
       [] {
         double t[3], r[9];
         Ikfunc::ArmFk(kValid, t, r);
       }},
      {"ComputeIk_new reachable", false,
       [&] {
         wayPoint_S w = reachable;
         double sols[6][8];
         Ikfunc::ComputeIk_new(w, sols);
       }},
      {"ComputeIk_new out of reach", false,
       [&] {
         wayPoint_S w = reachable;
         w.cartPos.position.x = 40;
         double sols[6][8];
         Ikfunc::ComputeIk_new(w, sols);
       }},
  };
  KinematicsInLogCallback callback;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The snapshot the call borrows is fresh: held by the store and this thread's cache only.
    publishNew();
    ruko::kinematicParams();
    const int before = callback.lines;
    c.call();
    if (c.logs) {
      EXPECT_GT(callback.lines, before) << "the row no longer logs: it no longer exercises the hazard";
    }
  }
}
