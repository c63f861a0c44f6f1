/*
 * Provides the fake-session fixture: a timing table with a longer response wait, and a SetUp that
 * connects the engine to the fake.
 */
#include "fake_session.h"

#include <chrono>

namespace ruko {
namespace test {

TimingTable fakeTiming() {
  TimingTable t = fastTiming();
  t.responseWait = std::chrono::milliseconds(1500);
  return t;
}

FakeSession::FakeSession(const TimingTable& table) : timing(table) {}

void FakeSession::SetUp() {
  engine->setServerPort(fake.port());
  // The fake must also have accepted the connection before the test starts scripting traffic on
  // it.
  ASSERT_EQ(engine->connectRobotServer(), 0);
  ASSERT_TRUE(fake.waitForConnections(1));
}

}  // namespace test
}  // namespace ruko
