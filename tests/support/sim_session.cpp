/*
 * Helpers and a fixture base for facade tests against an in-process simulator: option and timing
 * presets, a simulator starter, and SimSession, which starts a simulator, keeps the credentials it
 * was given and logs a facade in with them. startSim() has to run before login(), sent(),
 * requestCount() or joints(), since each of them reads through `sim`.
 */
#include "sim_session.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace ruko {
namespace test {

using namespace std::chrono_literals;

sim::Options simOptions(double timeScale) {
  sim::Options options;
  options.timeScale = timeScale;
  options.ready = true;
  return options;
}

TimingTable simTiming() {
  TimingTable t = fastTiming();
  t.responseWait = 2s;
  return t;
}

TimingTable simMotionTiming() {
  TimingTable t = simTiming();
  t.motionControlWait = 2s;
  return t;
}

std::unique_ptr<sim::Simulator> startSimulator(const sim::Options& options) {
  auto simulator = std::make_unique<sim::Simulator>(options);
  std::string error;
  EXPECT_TRUE(simulator->start(&error)) << error;
  return simulator;
}

SimSession::SimSession(const TimingTable& table) : timing(table) {}

void SimSession::startSim(const sim::Options& options) {
  // Credentials are taken only when a password is set. Otherwise the "user"/"pass" defaults stay,
  // and a simulator without a password accepts them.
  if (!options.password.empty()) {
    m_user = options.user;
    m_password = options.password;
  }
  sim = std::make_unique<sim::Simulator>(options);
  std::string error;
  // ASSERT_TRUE only returns from this void method, so a caller's own set-up continues unless it
  // is wrapped in ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(sim->start(&error)) << error;
}

void SimSession::startAndLogin(const sim::Options& options) {
  ASSERT_NO_FATAL_FAILURE(startSim(options));
  robot = std::make_unique<ServiceInterface>();
  ASSERT_EQ(login(*robot), ruko_robot_namespace::ErrnoSucc);
}

int SimSession::login(ServiceInterface& facade) const {
  return facade.robotServiceLogin("127.0.0.1", sim->port(), m_user.c_str(), m_password.c_str());
}

int SimSession::login(ServiceInterface& facade, const sim::Simulator& other) const {
  return facade.robotServiceLogin("127.0.0.1", other.port(), "user", "pass");
}

int SimSession::sent(int type) const {
  // Counts in one copy of the simulator's request list, so each call scans everything received so
  // far.
  const std::vector<int> all = sim->requests();
  return static_cast<int>(std::count(all.begin(), all.end(), type));
}

size_t SimSession::requestCount() const {
  return sim->requests().size();
}

std::array<double, 6> SimSession::joints() const {
  return sim->state().joints;
}

}  // namespace test
}  // namespace ruko
