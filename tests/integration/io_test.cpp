// Board I/O, tool I/O and tool power through the facade, over TCP against the simulated controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ruko_sdk/serviceinterface.h"
#include "sim_session.h"
#include "simulator.h"
#include "transport/robotcontrolservices.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;
using CMT = CommunicationMateType;

namespace {

constexpr int kRefusedCode = 2;  // a controller result code the simulator uses for a refused request

// Collects each entry's ioName in list order as std::string, so a whole listing can be compared
// with an expected vector of names in a single EXPECT_EQ.
std::vector<std::string> namesOf(const std::vector<RobotIoDesc>& list) {
  std::vector<std::string> names;
  for (const RobotIoDesc& desc : list) names.push_back(desc.ioName);
  return names;
}

// Linear search by exact, case-sensitive name, returning the first match or nullptr when none
// matches. The pointer aims into `list`, so it stays valid only while that vector is not resized
// or reassigned.
const RobotIoDesc* find(const std::vector<RobotIoDesc>& list, const std::string& name) {
  for (const RobotIoDesc& desc : list) {
    if (name == desc.ioName) return &desc;
  }
  return nullptr;
}

// Fixture for every test below: each test gets a simulated controller and a logged-in facade. The
// tool read-back pause is shortened so that confirmation loops of up to three read-backs finish
// quickly.
class IoOnSimulator : public ruko::test::SimSession {
 protected:
  // The timing table is built by a lambda that is called on the spot. It starts from the simulator
  // defaults and changes only the read-back pause.
  IoOnSimulator()
      : SimSession([] {
          ruko::TimingTable t = ruko::test::simTiming();
          t.toolReadbackPause = 5ms;
          return t;
        }()) {}

  // Every test starts logged in. Tests that log out (the reconnect and disconnected cases) depend
  // on this session already being open.
  void SetUp() override { startAndLogin(); }

  // Counts the warnings of a confirmation loop numbered 1, 2, 3 that contain `text`.
  std::vector<int> warnedTries(const std::string& text) const {
    std::vector<int> tries;
    // Returns the try numbers in log order, so {1, 2, 3} means three warnings in that sequence.
    // The number is the matching line's last character read as a digit, so only tries 1 to 9 are
    // read correctly.
    for (const auto& line : log.lines()) {
      if (line.level != LL_WARN || line.text.find(text) == std::string::npos) continue;
      tries.push_back(line.text.back() - '0');
    }
    return tries;
  }
};

// ---- Catalogue ---------------------------------------------------------------------------------------------

TEST_F(IoOnSimulator, ConfigurationListsEachTypeInNameOrderWithoutAsking) {
  // Snapshot of the simulator's request count. The final check compares against it to show that
  // every catalogue query is answered without sending anything.
  const int before = static_cast<int>(sim->requests().size());
  struct Case {
    RobotIoType type;
    std::vector<std::string> names;  // in the order listed
    std::vector<int> addrs;
  };
  // The expected lists are sorted by name, not by address. For example, CI00 at 16 comes before
  // SI00 at 0, and CO0 at 2 before VO0 at 0. Both controller analog types list nothing.
  const std::vector<Case> cases = {
      {RobotBoardControllerDI,
       {"CI00", "CI01", "CI02", "CI03", "CI10", "CI11", "CI12", "CI13", "LI00", "LI01",
        "LI02", "LI03", "LI04", "LI05", "SI00", "SI01", "SI02", "SI03", "SI04", "SI05",
        "SI06", "SI07", "SI10", "SI11", "SI12", "SI13", "SI14", "SI15", "SI16", "SI17"},
       {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {RobotBoardControllerDO,
       {"CO00", "CO01", "CO02", "CO03", "CO10", "CO11", "CO12", "CO13", "LO00", "LO01", "LO02", "LO03", "SO00", "SO01",
        "SO02", "SO03", "SO04", "SO05", "SO06", "SO07", "SO10", "SO11", "SO12", "SO13", "SO14", "SO15", "SO16", "SO17"},
       {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {RobotBoardControllerAI, {}, {}},
      {RobotBoardControllerAO, {}, {}},
      {RobotBoardUserDI,
       {"F1",      "F2",      "F3",      "F4",      "F5",      "F6",      "U_DI_00", "U_DI_01",
        "U_DI_02", "U_DI_03", "U_DI_04", "U_DI_05", "U_DI_06", "U_DI_07", "U_DI_10", "U_DI_11",
        "U_DI_12", "U_DI_13", "U_DI_14", "U_DI_15", "U_DI_16", "U_DI_17"},
       {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51}},
      {RobotBoardUserDO,
       {"U_DO_00", "U_DO_01", "U_DO_02", "U_DO_03", "U_DO_04", "U_DO_05", "U_DO_06", "U_DO_07", "U_DO_10", "U_DO_11",
        "U_DO_12", "U_DO_13", "U_DO_14", "U_DO_15", "U_DO_16", "U_DO_17"},
       {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47}},
      {RobotBoardUserAI, {"VI0", "VI1", "VI2", "VI3"}, {0, 1, 2, 3}},
      {RobotBoardUserAO, {"CO0", "CO1", "VO0", "VO1"}, {2, 3, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Pre-filled with three default entries, so each call must replace the content rather than
    // append to it. For the two empty types the result must become size 0.
    std::vector<RobotIoDesc> list(3);  // stale content is cleared
    ASSERT_EQ(robot->robotServiceGetBoardIOConfig({c.type}, list), ErrnoSucc);
    EXPECT_EQ(namesOf(list), c.names);
    // Bounded by both sizes, so a listing of the wrong length fails at the name comparison above
    // without indexing past `addrs`.
    for (size_t i = 0; i < list.size() && i < c.addrs.size(); ++i) {
      EXPECT_EQ(list[i].ioAddr, c.addrs[i]) << list[i].ioName;
      EXPECT_STREQ(list[i].ioId, list[i].ioName);
      EXPECT_EQ(list[i].ioType, c.type);
      // A catalogue entry carries no reading: its value is always -1.
      EXPECT_EQ(list[i].ioValue, -1.0);
    }
  }

  std::vector<RobotIoDesc> list;
  // Types are listed in the order asked, one after the other. User DI gives 22 entries and user AI
  // gives 4, so 26 in all, running from F1 to VI3.
  ASSERT_EQ(robot->robotServiceGetBoardIOConfig({RobotBoardUserDI, RobotBoardUserAI}, list), ErrnoSucc);
  ASSERT_EQ(list.size(), 26u);
  EXPECT_STREQ(list.front().ioName, "F1");
  EXPECT_STREQ(list.back().ioName, "VI3");
  // A repeated type is listed twice (4 + 4 = 8), not merged. The list holding 26 entries
  // beforehand also confirms that it is replaced.
  ASSERT_EQ(robot->robotServiceGetBoardIOConfig({RobotBoardUserAI, RobotBoardUserAI}, list), ErrnoSucc);
  EXPECT_EQ(list.size(), 8u);

  // A tool type is no board type: the list is emptied even though a valid type came first.
  EXPECT_EQ(robot->robotServiceGetBoardIOConfig({RobotBoardUserDO, RobotToolDI}, list), ErrCode_ParamError);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(log.count("sdk log: Call getBoardIOConfig IO type error.", LL_ERROR), 1);
  // No catalogue call, including the failing one, sent a request.
  EXPECT_EQ(static_cast<int>(sim->requests().size()), before);
}

// ---- Board status ------------------------------------------------------------------------------------------

TEST_F(IoOnSimulator, StatusListingTakesTheElementAtTheAddressFromTheTypesList) {
  // The board DI state is indexed by the catalogue address: 36 is U_DI_00 and 16 is CI00. Both the
  // controller and user DI types read from it.
  sim->setBoardInput(36, true);  // U_DI_00
  sim->setBoardInput(16, true);  // CI00
  // Analog input index 2 is the address of VI2 in the user AI catalogue.
  sim->setBoardAnalogInput(2, 1.25f);
  sim->updateIo([](ruko::sim::IoState& io) {
    // The DO and AO arrays are indexed by address in the same way: U_DO_10 sits at 40 and CO1 at
    // 3.
    io.boardDO[40] = 1;    // U_DO_10
    io.boardAO[3] = 7.5f;  // CO1
  });
  std::vector<RobotIoDesc> list;
  ASSERT_EQ(robot->robotServiceGetBoardIOStatus(
                {RobotBoardControllerDI, RobotBoardUserDI, RobotBoardUserDO, RobotBoardUserAI, RobotBoardUserAO}, list),
            ErrnoSucc);
  // One entry per catalogue item across the five types: 30 + 22 + 16 + 4 + 4 = 76.
  EXPECT_EQ(list.size(), 30u + 22u + 16u + 4u + 4u);
  EXPECT_EQ(find(list, "CI00")->ioValue, 1.0);
  // Inputs that were never set read 0.0, not -1. Only addresses beyond the end of the simulator's
  // list report -1 (see the next test).
  EXPECT_EQ(find(list, "CI01")->ioValue, 0.0);
  EXPECT_EQ(find(list, "U_DI_00")->ioValue, 1.0);
  EXPECT_EQ(find(list, "U_DO_10")->ioValue, 1.0);
  EXPECT_EQ(find(list, "U_DO_07")->ioValue, 0.0);
  EXPECT_EQ(find(list, "VI2")->ioValue, 1.25);
  EXPECT_EQ(find(list, "CO1")->ioValue, 7.5);
  // Two DI types were listed, yet only one full-DI request was sent. The AO list was also fetched
  // once, for the user AO type.
  EXPECT_EQ(sent(CMT::CommunicationType_GetInterfaceBoardAllDIData), 1);
  EXPECT_EQ(sent(CMT::CommunicationType_GetInterfaceBoardAllAOData), 1);
}

TEST_F(IoOnSimulator, StatusListingOfAShortListReportsMinusOneBeyondItsEnd) {
  // Only addresses 0 to 39 exist in the simulator's DI list. User DI spans 30 to 51, so F1 (30)
  // through U_DI_03 (39) read 1.0, while U_DI_04 (40) through U_DI_17 (51) fall past the end and
  // read -1.0.
  sim->updateIo([](ruko::sim::IoState& io) { io.boardDI.assign(40, 1); });
  std::vector<RobotIoDesc> list;
  ASSERT_EQ(robot->robotServiceGetBoardIOStatus({RobotBoardUserDI}, list), ErrnoSucc);
  ASSERT_EQ(list.size(), 22u);
  for (const RobotIoDesc& desc : list) {
    EXPECT_EQ(desc.ioValue, desc.ioAddr < 40 ? 1.0 : -1.0) << desc.ioName;
  }
}

TEST_F(IoOnSimulator, StatusListingErrors) {
  std::vector<RobotIoDesc> list;
  // An unknown type stops the listing and keeps what came before it.
  EXPECT_EQ(robot->robotServiceGetBoardIOStatus({RobotBoardControllerDI, static_cast<RobotIoType>(99)}, list),
            ErrCode_ParamError);
  // The 30 controller DI entries gathered before the unknown type are kept in the list.
  EXPECT_EQ(list.size(), 30u);
  EXPECT_EQ(log.count("sdk log: Call getBoardIOStatus RobotIoType not Exist.", LL_ERROR), 1);

  // A failing full-list query gives its code and an empty list; the later lists are not asked for.
  sim->setFault(CMT::CommunicationType_GetInterfaceBoardAllDOData, ruko::sim::Fault{0ms, false, kRefusedCode, false});
  const int aiBefore = sent(CMT::CommunicationType_GetInterfaceBoardAllAIData);
  // The expected code is whatever the transport maps the refused answer to, so the test does not
  // depend on that mapping's value.
  EXPECT_EQ(robot->robotServiceGetBoardIOStatus({RobotBoardControllerDI}, list),
            RobotControlServices::getErrCodeByServerResponse(kRefusedCode));
  EXPECT_TRUE(list.empty());
  // The AI request count is unchanged, so the AI query comes after the DO query and is skipped
  // once the DO query fails.
  EXPECT_EQ(sent(CMT::CommunicationType_GetInterfaceBoardAllAIData), aiBefore);
}

TEST_F(IoOnSimulator, ReadsOneEntryByNameOrAddress) {
  sim->setBoardInput(36, true);
  sim->setBoardAnalogInput(3, 4.5f);
  sim->updateIo([](ruko::sim::IoState& io) { io.boardAO[0] = -2.25f; });
  struct Case {
    RobotIoType type;
    std::string name;  // empty: by address
    int addr;
    double expected;
  };
  // U_DI_00 is read both by name and by its address 36. VI3 is address 3 of the analog inputs, and
  // VO0 is address 0 of the AO array. Controller DO address 0 is SO00, which was never set.
  const Case cases[] = {
      {RobotBoardUserDI, "U_DI_00", 0, 1.0}, {RobotBoardUserDI, "", 36, 1.0},     {RobotBoardUserDI, "U_DI_01", 0, 0.0},
      {RobotBoardUserAI, "VI3", 0, 4.5},     {RobotBoardUserAO, "VO0", 0, -2.25}, {RobotBoardControllerDO, "", 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "/" + std::to_string(c.addr));
    // Sentinel that each successful read must overwrite. The zero-valued cases would pass even if
    // the sentinel were left, but then the comparison with 99 would fail.
    double value = 99.0;
    const int result = c.name.empty() ? robot->robotServiceGetBoardIOStatus(c.type, c.addr, value)
                                      : robot->robotServiceGetBoardIOStatus(c.type, c.name, value);
    EXPECT_EQ(result, ErrnoSucc);
    EXPECT_EQ(value, c.expected);
  }
  // The three user DI reads each sent one single-DI request. The other three reads are not counted
  // here.
  EXPECT_EQ(sent(CMT::CommunicationType_GetInterfaceBoardOneDIStatus), 3);
}

TEST_F(IoOnSimulator, ReadsOutsideTheCatalogueSendNothing) {
  const int before = static_cast<int>(sim->requests().size());
  struct Case {
    RobotIoType type;
    std::string name;
    int addr;
    const char* line;
  };
  // These cases are refused: SI00 is a controller DI name; names are case-sensitive; a tool type
  // is not a board type; controller AI has no addresses; user DO starts at 32; user DI starts at
  // 30; and -1 is never an address. The expected texts must match the SDK's, including the doubled
  // space in the address lines.
  const Case cases[] = {
      {RobotBoardUserDI, "SI00", 0, "sdk log: Call getBoardIOStatus, type name mismatch."},
      {RobotBoardUserDI, "u_di_00", 0, "sdk log: Call getBoardIOStatus, type name mismatch."},
      {RobotToolDI, "T_DI/O_00", 0, "sdk log: Call getBoardIOStatus, type name mismatch."},
      {RobotBoardControllerAI, "", 0, "sdk log:  Call getBoardIOStatus, type addr mismatch."},
      {RobotBoardUserDO, "", 28, "sdk log:  Call getBoardIOStatus, type addr mismatch."},
      {RobotBoardUserDI, "", 29, "sdk log:  Call getBoardIOStatus, type addr mismatch."},
      {RobotBoardUserAI, "", -1, "sdk log:  Call getBoardIOStatus, type addr mismatch."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "/" + std::to_string(c.addr));
    log.clear();
    double value = 99.0;
    const int result = c.name.empty() ? robot->robotServiceGetBoardIOStatus(c.type, c.addr, value)
                                      : robot->robotServiceGetBoardIOStatus(c.type, c.name, value);
    EXPECT_EQ(result, ErrCode_ParamError);
    // A refused read leaves the output value untouched.
    EXPECT_EQ(value, 99.0);
    EXPECT_EQ(log.count(c.line, LL_ERROR), 1);
  }
  EXPECT_EQ(static_cast<int>(sim->requests().size()), before);
}

TEST_F(IoOnSimulator, WritesOutputsByNameOrAddress) {
  struct Case {
    RobotIoType type;
    std::string name;
    int addr;
    double value;
    int boardAddr;
    double shown;  // what the board holds afterwards
  };
  // Cases run in order, and each pair undoes the one before. U_DO_00 is set to 1, then 0.5 clears
  // it; address 47 is set to 1, then -3.0 clears it. Here 0.6, 1.0 and 2.0 give 1, while 0.5 and
  // -3.0 give 0. LO03 writes DO address 27; analog values are stored unchanged.
  const Case cases[] = {
      {RobotBoardUserDO, "U_DO_00", 0, 0.6, 32, 1.0}, {RobotBoardUserDO, "U_DO_00", 0, 0.5, 32, 0.0},
      {RobotBoardUserDO, "", 47, 1.0, 47, 1.0},       {RobotBoardControllerDO, "LO03", 0, 2.0, 27, 1.0},
      {RobotBoardUserDO, "", 47, -3.0, 47, 0.0},      {RobotBoardUserAO, "VO1", 0, 2.5, 1, 2.5},
      {RobotBoardUserAO, "", 2, -0.75, 2, -0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "/" + std::to_string(c.addr) + "=" + std::to_string(c.value));
    const int result = c.name.empty() ? robot->robotServiceSetBoardIOStatus(c.type, c.addr, c.value)
                                      : robot->robotServiceSetBoardIOStatus(c.type, c.name, c.value);
    ASSERT_EQ(result, ErrnoSucc);
    // A fresh copy of the simulator state is taken after every write, so each case sees the write
    // it just made.
    const ruko::sim::IoState io = sim->io();
    // The two DO types write the shared boardDO array. The analog type writes boardAO at the same
    // address.
    const bool digital = c.type == RobotBoardUserDO || c.type == RobotBoardControllerDO;
    EXPECT_EQ(digital ? static_cast<double>(io.boardDO[c.boardAddr]) : static_cast<double>(io.boardAO[c.boardAddr]),
              c.shown);
  }
}

TEST_F(IoOnSimulator, WritesThatCannotBeMadeSendNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    RobotIoType type;
    std::string name;
    int addr;
    double value;
    const char* line;
  };
  // These are refused: inputs and tool types cannot be set by board name; U_DO_08 is not a name,
  // since the names run 00 to 07 and 10 to 17; CO00 belongs to controller DO, not user AO; the
  // addresses lie outside each type's catalogue. A digital NaN, and any analog value a float
  // cannot hold finitely (NaN, infinity, 1e300), is also refused.
  const Case cases[] = {
      {RobotBoardUserDI, "U_DI_00", 0, 1.0, "sdk log: Call setBoardIOStatus, type not exist."},
      {RobotToolDO, "T_DI/O_00", 0, 1.0, "sdk log: Call setBoardIOStatus, type not exist."},
      {RobotBoardUserDO, "U_DO_08", 0, 1.0, "sdk log: Call setBoardIOStatus, type addr mismatch."},
      {RobotBoardUserAO, "CO00", 0, 1.0, "sdk log: Call setBoardIOStatus, type addr mismatch."},
      {RobotBoardUserDO, "", 31, 1.0, "sdk log: Call setBoardIOStatusByaddr DO, type addr mismatch."},
      {RobotBoardControllerDO, "", 32, 1.0, "sdk log: Call setBoardIOStatusByaddr DO, type addr mismatch."},
      {RobotBoardControllerAO, "", 0, 1.0, "sdk log: Call setBoardIOStatusByaddr AO,  type addr mismatch."},
      {RobotBoardUserAO, "", 4, 1.0, "sdk log: Call setBoardIOStatusByaddr AO,  type addr mismatch."},
      {RobotBoardUserDI, "", 36, 1.0, "sdk log: Call setBoardIOStatusByaddr, type invalid."},
      {RobotBoardUserDO, "", 32, nan, "sdk log: Call setBoardIOStatusByaddr DO, value is not a number."},
      {RobotBoardUserAO, "VO0", 0, nan, "is not a finite single-precision number."},
      {RobotBoardUserAO, "", 0, std::numeric_limits<double>::infinity(), "is not a finite single-precision number."},
      {RobotBoardUserAO, "", 0, 1e300, "is not a finite single-precision number."},
  };
  const int before = static_cast<int>(sim->requests().size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "/" + std::to_string(c.addr) + "=" + std::to_string(c.value));
    log.clear();
    const int result = c.name.empty() ? robot->robotServiceSetBoardIOStatus(c.type, c.addr, c.value)
                                      : robot->robotServiceSetBoardIOStatus(c.type, c.name, c.value);
    EXPECT_EQ(result, ErrCode_ParamError);
    EXPECT_EQ(log.count(c.line, LL_ERROR), 1);
    // Each refusal writes exactly one error line in total, not the expected line plus others.
    EXPECT_EQ(log.count("", LL_ERROR), 1) << "one line per refusal";
  }
  EXPECT_EQ(static_cast<int>(sim->requests().size()), before);
}

TEST_F(IoOnSimulator, ASetFromOneConnectionIsSeenByAnotherAndSurvivesReconnecting) {
  // A second, independent facade connected to the same simulator.
  ServiceInterface other;
  ASSERT_EQ(login(other), ErrnoSucc);
  ASSERT_EQ(robot->robotServiceSetBoardIOStatus(RobotBoardUserDO, std::string("U_DO_13"), 1.0), ErrnoSucc);
  ASSERT_EQ(robot->robotServiceSetToolDOStatus(std::string("T_DI/O_01"), IO_STATUS_VALID), ErrnoSucc);
  double value = 0.0;
  // The value the first connection wrote is read through the second, so board and tool outputs
  // live in the simulator and not in the session.
  ASSERT_EQ(other.robotServiceGetBoardIOStatus(RobotBoardUserDO, std::string("U_DO_13"), value), ErrnoSucc);
  EXPECT_EQ(value, 1.0);
  value = 0.0;
  ASSERT_EQ(other.robotServiceGetToolIoStatus("T_DI/O_01", value), ErrnoSucc);
  EXPECT_EQ(value, 1.0);

  ASSERT_EQ(robot->robotServiceLogout(), ErrnoSucc);
  ASSERT_EQ(login(*robot), ErrnoSucc);
  value = 0.0;
  // Address 43 is U_DO_13 in the user DO catalogue. Reading it by address after logging in again
  // shows the value outlived the old session.
  ASSERT_EQ(robot->robotServiceGetBoardIOStatus(RobotBoardUserDO, 43, value), ErrnoSucc);
  EXPECT_EQ(value, 1.0);
}

TEST_F(IoOnSimulator, RequestsWhileDisconnectedFailInTheEngine) {
  ASSERT_EQ(robot->robotServiceLogout(), ErrnoSucc);
  double value = 5.0;
  // Only a failure is required, not a particular code. The output value must stay as it was.
  EXPECT_NE(robot->robotServiceGetBoardIOStatus(RobotBoardUserDI, std::string("F1"), value), ErrnoSucc);
  EXPECT_EQ(value, 5.0);
  // Pre-filled so the check below shows that a failed listing empties the list rather than leaving
  // old entries.
  std::vector<RobotIoDesc> list(2);
  EXPECT_NE(robot->robotServiceGetBoardIOStatus({RobotBoardUserDI}, list), ErrnoSucc);
  EXPECT_TRUE(list.empty());
}

// ---- Online mode -------------------------------------------------------------------------------------------

TEST_F(IoOnSimulator, OnlineModeReadsCI00AndMasterModeCI01) {
  bool online = true;
  bool master = true;
  ASSERT_EQ(robot->robotServiceIsOnlineMode(online), ErrnoSucc);
  ASSERT_EQ(robot->robotServiceIsOnlineMasterMode(master), ErrnoSucc);
  EXPECT_FALSE(online);
  EXPECT_FALSE(master);

  // Addresses 16 and 17 are CI00 and CI01 in the controller DI catalogue.
  sim->setBoardInput(16, true);
  sim->setBoardInput(17, true);
  ASSERT_EQ(robot->robotServiceIsOnlineMode(online), ErrnoSucc);
  ASSERT_EQ(robot->robotServiceIsOnlineMasterMode(master), ErrnoSucc);
  EXPECT_TRUE(online);
  EXPECT_TRUE(master);

  // A failed read: not online, but master.
  sim->setBoardInput(16, false);
  sim->setBoardInput(17, false);
  sim->setFault(CMT::CommunicationType_GetInterfaceBoardOneDIStatus, ruko::sim::Fault{0ms, false, kRefusedCode, false});
  const int refused = RobotControlServices::getErrCodeByServerResponse(kRefusedCode);
  // Each output is set to the opposite of the expected result, which proves that the failing calls
  // write both outputs: online is set to false and master to true.
  online = true;
  master = false;
  EXPECT_EQ(robot->robotServiceIsOnlineMode(online), refused);
  EXPECT_EQ(robot->robotServiceIsOnlineMasterMode(master), refused);
  EXPECT_FALSE(online);
  EXPECT_TRUE(master);
}

// ---- Tool: set and confirm ---------------------------------------------------------------------------------

TEST_F(IoOnSimulator, PowerTypeIsConfirmedWithinThreeReadBacksAndNeverResent) {
  struct Case {
    int lag;
    int expected;
    int reads;
    std::vector<int> mismatchWarnings;
  };
  // `lag` is the number of read-backs that still show the old type. Each case expects one set and
  // lag + 1 reads, capped at three. A lag of 3 therefore fails after three mismatch warnings.
  const Case cases[] = {
      {0, ErrnoSucc, 1, {}},
      {1, ErrnoSucc, 2, {1}},
      {2, ErrnoSucc, 3, {1, 2}},
      {3, ErrCode_Failed, 3, {1, 2, 3}},
  };
  ToolPowerType target = OUT_12V;
  for (const Case& c : cases) {
    SCOPED_TRACE("lag " + std::to_string(c.lag));
    // The lag is cleared first, so the reset to 0 V below is confirmed on its first read-back.
    sim->updateIo([](ruko::sim::IoState& io) { io.toolChangeLag = 0; });
    ASSERT_EQ(robot->robotServiceSetToolPowerVoltageType(OUT_0V), ErrnoSucc);  // a known start
    sim->setToolChangeLag(c.lag);
    // The target alternates, 24 V, 12 V, 24 V, 12 V, and always differs from the 0 V start, so
    // every case is a real change.
    target = target == OUT_12V ? OUT_24V : OUT_12V;
    log.clear();
    // Counts are taken after the reset, so the expectations cover only the set under test.
    const int sets = sent(CMT::CommunicationType_SetToolPowerVoltageType);
    const int reads = sent(CMT::CommunicationType_GetToolPowerVoltageType);
    EXPECT_EQ(robot->robotServiceSetToolPowerVoltageType(target), c.expected);
    EXPECT_EQ(sent(CMT::CommunicationType_SetToolPowerVoltageType), sets + 1);
    EXPECT_EQ(sent(CMT::CommunicationType_GetToolPowerVoltageType), reads + c.reads);
    EXPECT_EQ(warnedTries("sdk log: Real-time tool voltage type does not match expectations, number times:"),
              c.mismatchWarnings);
  }
}

TEST_F(IoOnSimulator, AStickyPowerTypeFailsAfterThreePauses) {
  // The pause is the timing table's; 40 ms stands for the 150 ms of the field.
  ruko::TimingTable t = ruko::timing();
  // Each of the three mismatched read-backs is followed by one pause, which gives the lower bound
  // of 3 × 40 ms = 120 ms checked below.
  t.toolReadbackPause = 40ms;
  ruko::ScopedTimingOverride slower(t);
  // With a sticky change the simulator never takes the new type, so every read-back shows a
  // mismatch.
  sim->setToolChangeSticky(true);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(robot->robotServiceSetToolPowerVoltageType(OUT_24V), ErrCode_Failed);
  EXPECT_GE(std::chrono::steady_clock::now() - began, 120ms);
  EXPECT_EQ(warnedTries("sdk log: Real-time tool voltage type does not match expectations, number times:"),
            (std::vector<int>{1, 2, 3}));
  ToolPowerType current = OUT_24V;
  // The read-back still shows 0 V, so the failed set left the previous type in place.
  ASSERT_EQ(robot->robotServiceGetToolPowerVoltageType(current), ErrnoSucc);
  EXPECT_EQ(current, OUT_0V);
}

TEST_F(IoOnSimulator, RefusedToolSettingsAreNotConfirmed) {
  const int refused = RobotControlServices::getErrCodeByServerResponse(kRefusedCode);
  struct Case {
    int type;
    // Each call captures the fixture's facade by reference and calls a different setter. This lets
    // one loop check all three setters.
    std::function<int()> call;
    std::string line;
  };
  const Case cases[] = {
      {CMT::CommunicationType_SetToolPowerVoltageType,
       [&] { return robot->robotServiceSetToolPowerVoltageType(OUT_12V); },
       "sdk log: Setting tool voltage type failed. ret = " + std::to_string(refused)},
      {CMT::CommunicationType_SetToolDigitalIOType,
       [&] { return robot->robotServiceSetToolDigitalIOType(TOOL_DIGITAL_IO_1, IO_OUT); },
       "sdk log: Setting tool digital io type failed. ret = " + std::to_string(refused)},
      {CMT::CommunicationType_SetToolPowerTypeAndDigitalIOType,
       [&] { return robot->robotServiceSetToolPowerTypeAndDigitalIOType(OUT_12V, IO_OUT, IO_OUT, IO_IN, IO_IN); },
       "sdk log: Setting tool voltage type and digital io type failed. ret = " + std::to_string(refused)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The fault on this request type stays set after the case. The later cases use other request
    // types, so they are not affected.
    sim->setFault(c.type, ruko::sim::Fault{0ms, false, kRefusedCode, false});
    log.clear();
    const int reads =
        sent(CMT::CommunicationType_GetToolPowerVoltageType) + sent(CMT::CommunicationType_GetToolAllDigitalIOStatus);
    EXPECT_EQ(c.call(), refused);
    EXPECT_EQ(log.count(c.line, LL_ERROR), 1);
    // No read-back of either kind followed a refused set: confirmation runs only after an accepted
    // set.
    EXPECT_EQ(
        sent(CMT::CommunicationType_GetToolPowerVoltageType) + sent(CMT::CommunicationType_GetToolAllDigitalIOStatus),
        reads);
  }
  const ruko::sim::IoState io = sim->io();
  // None of the refused sets reached the simulator state: power type and pin outputs are still
  // zero.
  EXPECT_EQ(io.toolPowerType, 0);
  EXPECT_EQ(io.toolPinOutput, (std::array<uint32_t, 4>{}));
}

TEST_F(IoOnSimulator, PinDirectionIsConfirmedFromThePinList) {
  // The first read-back still shows the old direction, so exactly one mismatch warning is expected
  // before confirmation.
  sim->setToolChangeLag(1);
  EXPECT_EQ(robot->robotServiceSetToolDigitalIOType(TOOL_DIGITAL_IO_2, IO_OUT), ErrnoSucc);
  EXPECT_EQ(warnedTries("sdk log: Real-time tool digital io type does not match expectations, number times:"),
            std::vector<int>{1});
  // The warning carries only the pin being set: pin 2 is shown as 0 before and 1 as the target.
  EXPECT_EQ(log.count("sdk log: Current state: io2-0", LL_WARN), 1);
  EXPECT_EQ(log.count("sdk log: target  state: io2-1", LL_WARN), 1);

  std::vector<RobotIoDesc> pins;
  ASSERT_EQ(robot->robotServiceGetAllToolDigitalIOStatus(pins), ErrnoSucc);
  ASSERT_EQ(pins.size(), 4u);
  const char* names[] = {"T_DI/O_00", "T_DI/O_01", "T_DI/O_02", "T_DI/O_03"};
  for (int pin = 0; pin < 4; ++pin) {
    EXPECT_STREQ(pins[pin].ioName, names[pin]);
    EXPECT_STREQ(pins[pin].ioId, names[pin]);
    EXPECT_EQ(pins[pin].ioAddr, pin);
    // Each pin's direction is reported through its type. Pin 2, just set to output, lists as a
    // tool DO and the other pins as tool DI. The address equals the pin index.
    EXPECT_EQ(pins[pin].ioType, pin == 2 ? RobotToolDO : RobotToolDI);
  }

  // Address 4 is no pin: refused before anything is sent.
  const int sets = sent(CMT::CommunicationType_SetToolDigitalIOType);
  // Pins are numbered 0 to 3, so 4 is outside the range of pins.
  EXPECT_EQ(robot->robotServiceSetToolDigitalIOType(static_cast<ToolDigitalIOAddr>(4), IO_OUT), ErrCode_ParamError);
  EXPECT_EQ(log.count("sdk log: setToolDigitalIOType addr error.", LL_ERROR), 1);
  EXPECT_EQ(sent(CMT::CommunicationType_SetToolDigitalIOType), sets);
}

TEST_F(IoOnSimulator, PinDirectionNeverConfirmsFromAListOfThreePins) {
  // Only three pins are listed, so the check never confirms, even for pin 0. Three mismatch
  // warnings follow, and no state lines are written.
  sim->updateIo([](ruko::sim::IoState& io) { io.toolPinsListed = 3; });
  EXPECT_EQ(robot->robotServiceSetToolDigitalIOType(TOOL_DIGITAL_IO_0, IO_OUT), ErrCode_Failed);
  EXPECT_EQ(warnedTries("sdk log: Real-time tool digital io type does not match expectations, number times:"),
            (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(log.contains("Current state"));
  EXPECT_FALSE(log.contains("target  state"));
}

TEST_F(IoOnSimulator, PowerAndAllDirectionsAreConfirmedTogether) {
  sim->setToolChangeLag(1);
  // With a lag of 1 the power type shows on the second read-back, so one voltage warning is
  // expected.
  EXPECT_EQ(robot->robotServiceSetToolPowerTypeAndDigitalIOType(OUT_24V, IO_OUT, IO_IN, IO_OUT, IO_IN), ErrnoSucc);
  EXPECT_EQ(warnedTries("sdk log: Real-time tool voltage type does not match expectations, number times:"),
            std::vector<int>{1});
  const ruko::sim::IoState io = sim->io();
  // IO_OUT sets pin output 1 and IO_IN sets 0. The four directions given map to {1, 0, 1, 0}, and
  // 24 V shows here as power type 2.
  EXPECT_EQ(io.toolPowerType, 2);
  EXPECT_EQ(io.toolPinOutput, (std::array<uint32_t, 4>{1, 0, 1, 0}));
  double volts = 0.0;
  ASSERT_EQ(robot->robotServiceGetToolPowerVoltageStatus(volts), ErrnoSucc);
  EXPECT_EQ(volts, 24.0);

  // The power shows but the pins do not: the pins' warnings carry both states.
  sim->setToolChangeLag(0);
  // The full four-pin list is restored. Sticky then keeps the old directions while the unchanged
  // 24 V power still matches.
  sim->updateIo([](ruko::sim::IoState& io) { io.toolPinsListed = 4; });
  sim->setToolChangeSticky(true);
  log.clear();
  EXPECT_EQ(robot->robotServiceSetToolPowerTypeAndDigitalIOType(OUT_24V, IO_IN, IO_IN, IO_IN, IO_OUT), ErrCode_Failed);
  EXPECT_EQ(warnedTries("sdk log: Real-time tool digital io type does not match expectations, number times:"),
            (std::vector<int>{1, 2, 3}));
  // All three tries print both states: the current {1, 0, 1, 0} against the target {0, 0, 0, 1}
  // from IO_IN, IO_IN, IO_IN, IO_OUT.
  EXPECT_EQ(log.count("sdk log: Current state: io0-1  io1-0  io2-1  io3-0", LL_WARN), 3);
  EXPECT_EQ(log.count("sdk log: target  state: io0-0  io1-0  io2-0  io3-1", LL_WARN), 3);
}

TEST_F(IoOnSimulator, ToolValuesOutsideTheirRangeAreRefusedUnsent) {
  const int before = static_cast<int>(sim->requests().size());
  // Each value lies outside its enumeration's range, and the call is refused before any request is
  // sent.
  EXPECT_EQ(robot->robotServiceSetToolPowerVoltageType(static_cast<ToolPowerType>(3)), ErrCode_ParamError);
  EXPECT_EQ(robot->robotServiceSetToolDigitalIOType(TOOL_DIGITAL_IO_1, static_cast<ToolIOType>(2)), ErrCode_ParamError);
  EXPECT_EQ(
      robot->robotServiceSetToolPowerTypeAndDigitalIOType(OUT_12V, IO_IN, static_cast<ToolIOType>(256), IO_IN, IO_IN),
      ErrCode_ParamError);
  EXPECT_EQ(robot->robotServiceSetToolDOStatus(static_cast<ToolDigitalIOAddr>(4), IO_STATUS_VALID), ErrCode_ParamError);
  EXPECT_EQ(robot->robotServiceSetToolDOStatus(TOOL_DIGITAL_IO_0, static_cast<IO_STATUS>(2)), ErrCode_ParamError);
  // Each refusal names the value; the setters with a confirmation add their own failure line.
  EXPECT_EQ(log.count("sdk log: I/O request refused:", LL_ERROR), 4);
  EXPECT_EQ(log.count("sdk log: setToolDOStatus addr not exist.", LL_ERROR), 1);
  EXPECT_EQ(static_cast<int>(sim->requests().size()), before);
}

// ---- Tool: pins and analog inputs --------------------------------------------------------------------------

TEST_F(IoOnSimulator, ToolPinsAndInputsByName) {
  // One pin is set by name and one by enumerator. Pins 3 and 2 end up high, which gives the level
  // array {0, 0, 1, 1}.
  ASSERT_EQ(robot->robotServiceSetToolDOStatus(std::string("T_DI/O_03"), IO_STATUS_VALID), ErrnoSucc);
  ASSERT_EQ(robot->robotServiceSetToolDOStatus(TOOL_DIGITAL_IO_2, IO_STATUS_VALID), ErrnoSucc);
  EXPECT_EQ(sim->io().toolPinLevel, (std::array<uint32_t, 4>{0, 0, 1, 1}));
  sim->setToolAnalogInput(0, 1.5f);
  sim->setToolAnalogInput(1, 2.5f);

  struct Case {
    std::string name;
    int expected;
    double value;
  };
  // Names are matched exactly. "T_DIO_02" without the slash and the lower-case "t_ai_01" are
  // refused and leave the sentinel 9 in place.
  const Case cases[] = {
      {"T_DI/O_02", ErrnoSucc, 1.0}, {"T_DI/O_00", ErrnoSucc, 0.0},       {"T_AI_00", ErrnoSucc, 1.5},
      {"T_AI_01", ErrnoSucc, 2.5},   {"T_DIO_02", ErrCode_ParamError, 9}, {"t_ai_01", ErrCode_ParamError, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double value = 9;
    EXPECT_EQ(robot->robotServiceGetToolIoStatus(c.name, value), c.expected);
    EXPECT_EQ(value, c.value);
  }
  // One name-error line is logged for each of the two refused names.
  EXPECT_EQ(log.count("sdk log: Call getToolIoStatus name error.", LL_ERROR), 2);

  std::vector<RobotIoDesc> inputs;
  ASSERT_EQ(robot->robotServiceGetAllToolAIStatus(inputs), ErrnoSucc);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_STREQ(inputs[1].ioName, "T_AI_01");
  EXPECT_EQ(inputs[1].ioType, RobotToolAI);
  EXPECT_EQ(inputs[1].ioAddr, 1);
  EXPECT_EQ(inputs[1].ioValue, 2.5);

  // One analog input reported: the second name reads nothing and leaves the value alone.
  sim->updateIo([](ruko::sim::IoState& io) { io.toolAI.resize(1); });
  double value = 9;
  EXPECT_EQ(robot->robotServiceGetToolIoStatus("T_AI_01", value), ErrnoSucc);
  EXPECT_EQ(value, 9);
  ASSERT_EQ(robot->robotServiceGetAllToolAIStatus(inputs), ErrnoSucc);
  EXPECT_EQ(inputs.size(), 1u);

  // Pin names carry two digits, so "T_DI/O_4" matches no pin.
  EXPECT_EQ(robot->robotServiceSetToolDOStatus(std::string("T_DI/O_4"), IO_STATUS_VALID), ErrCode_ParamError);
  EXPECT_EQ(log.count("sdk log: setToolDOStatus name not exist.", LL_ERROR), 1);
}

}  // namespace
