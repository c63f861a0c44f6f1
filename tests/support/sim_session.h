#ifndef RUKO_TEST_SUPPORT_SIM_SESSION_H
#define RUKO_TEST_SUPPORT_SIM_SESSION_H

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "log_capture.h"
#include "ruko_sdk/serviceinterface.h"
#include "simulator.h"
#include "util/timing.h"

namespace ruko {
namespace test {

/**
 * Simulator options for a facade test: every simulated duration scaled by `timeScale`, and the arm ready to move
 * (Options::ready: powered and started), since these tests are about the library, not the arm's start-up.
 */
sim::Options simOptions(double timeScale = 0.05);

/** fastTiming() with a 2 s response wait: room for a simulated reply on a busy machine. */
TimingTable simTiming();

/** simTiming() with a 2 s motion control wait, for tests that stop, pause or continue simulated moves. */
TimingTable simMotionTiming();

/** Makes and starts a simulator; a failed start is a test failure (the simulator is returned either way). */
std::unique_ptr<sim::Simulator> startSimulator(const sim::Options& options);

/**
 * A facade logged in to an in-process simulator. Derive a fixture from it (add
 * ::testing::WithParamInterface<T> for a parameterised one) and call startAndLogin() from SetUp().
 *
 * The member order is part of the contract: the log capture exists before anything logs (so it sees every
 * line a facade's construction and login write), the timing table is in
 * force before anything waits, and the facade goes before the simulator it talks to. Members a derived
 * fixture adds are destroyed before all of these.
 */
class SimSession : public ::testing::Test {
 protected:
  explicit SimSession(const TimingTable& table = simTiming());

  // Both fail fatally: call them under ASSERT_NO_FATAL_FAILURE where more set-up follows.
  /** Starts `sim` with `options`. */
  void startSim(const sim::Options& options = simOptions());
  /** startSim(), then makes `robot` and logs it in. */
  void startAndLogin(const sim::Options& options = simOptions());

  /**
   * Logs `facade` in to `sim` with the credentials it was started with (with none set it accepts any, and
   * "user"/"pass" are sent), or in to `other`, which must accept any.
   */
  int login(ServiceInterface& facade) const;
  int login(ServiceInterface& facade, const sim::Simulator& other) const;

  /** Requests of `type` the simulator has received. */
  int sent(int type) const;
  /** Requests of any type the simulator has received. */
  size_t requestCount() const;
  /** The simulated arm's joints (radians). */
  std::array<double, 6> joints() const;

  LogCapture log;
  ScopedTimingOverride timing;
  std::unique_ptr<sim::Simulator> sim;
  std::unique_ptr<ServiceInterface> robot;

 private:
  std::string m_user = "user";
  std::string m_password = "pass";
};

}  // namespace test
}  // namespace ruko

#endif
