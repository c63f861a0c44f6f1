#ifndef RUKO_TEST_SUPPORT_FAKE_SESSION_H
#define RUKO_TEST_SUPPORT_FAKE_SESSION_H

#include <gtest/gtest.h>

#include <memory>

#include "fake_controller.h"
#include "log_capture.h"
#include "transport/robotcontrolservices.h"
#include "util/timing.h"

namespace ruko {
namespace test {

/** fastTiming() with a 1.5 s response wait: room for a scripted reply on a busy machine. */
TimingTable fakeTiming();

/**
 * The connection services (`engine`) connected to a scripted fake controller. Derive a fixture from it and
 * add the services under test as members built on engine.get(); they are destroyed before these.
 *
 * The member order is part of the contract: the log capture exists before anything logs, the timing table is
 * in force before anything waits, and the engine goes before the fake it talks to.
 */
class FakeSession : public ::testing::Test {
 protected:
  explicit FakeSession(const TimingTable& table = fakeTiming());

  /** Connects the engine to the fake and waits until the fake has accepted it. */
  void SetUp() override;

  LogCapture log;
  ScopedTimingOverride timing;
  FakeController fake;
  std::unique_ptr<RobotControlServices> engine = std::make_unique<RobotControlServices>();
};

}  // namespace test
}  // namespace ruko

#endif
