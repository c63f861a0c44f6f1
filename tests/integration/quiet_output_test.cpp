// What a whole session writes, seen from outside the process: a child program (programs/quiet_output_child.cpp,
// public API only) logs in to an in-process simulator by host name, starts up, moves, stops, reads and sets
// I/O and runs a track file, with its standard output and error in files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "sim_session.h"

// Passed to posix_spawn so that the child inherits this process's environment.
extern char** environ;

using namespace ruko_robot_namespace;

namespace {

// What one child run leaves behind: its exit status, both standard streams as text, and the sink
// file parsed into level and text lines.
struct ChildRun {
  // Stays -1 when the spawn fails or the child does not exit normally, for example when it is
  // killed at the deadline.
  int status = -1;
  std::string out;
  std::string err;
  std::vector<ruko::test::LogLine> sink;

  // Counts sink lines that contain `needle` anywhere and have exactly `level`, so text around the
  // needle does not stop a match.
  int count(const std::string& needle, int level) const {
    int n = 0;
    for (const auto& line : sink) n += line.text.find(needle) != std::string::npos && line.level == level;
    return n;
  }
};

// A file that cannot be opened reads as an empty string, which the sink parse then treats as
// having no lines.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int occurrences(const std::string& text, const std::string& needle) {
  int n = 0;
  // The search restarts one character past each hit, so overlapping matches count: "aa" occurs
  // twice in "aaa".
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Runs the child in a fresh temporary directory with stdout and stderr redirected to files, waits
// at most 120 s, reads every file and then removes them all together with the directory.
ChildRun runChild(const char* mode, int port) {
  char dirTemplate[] = "/tmp/ruko_quiet_XXXXXX";
  // mkdtemp rewrites the XXXXXX in the template in place and returns it, so `dir` names the
  // directory just created.
  const std::string dir = mkdtemp(dirTemplate);
  const std::string out = dir + "/out", err = dir + "/err", track = dir + "/track.txt", sink = dir + "/sink";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 are opened on the files in the child before the program runs, so
  // everything it prints lands there and not on the test's terminal.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string portText = std::to_string(port);
  // The arguments follow the child's usage line: mode, port, track file, sink file, then the null
  // end; RUKO_QUIET_CHILD is both argv[0] and the program spawned.
  std::vector<char*> argv = {const_cast<char*>(RUKO_QUIET_CHILD), const_cast<char*>(mode),
                             const_cast<char*>(portText.c_str()), const_cast<char*>(track.c_str()),
                             const_cast<char*>(sink.c_str()),     nullptr};
  pid_t pid = -1;
  ChildRun run;
  const int spawned = posix_spawn(&pid, RUKO_QUIET_CHILD, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0);
  if (spawned != 0) return run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Polls with WNOHANG every 20 ms instead of blocking, so that a hung child can be killed at the
  // deadline and still be reaped.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the child did not finish";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The child exits with its number of failed steps, so 0 means every step succeeded.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readFile(out);
  run.err = readFile(err);
  std::istringstream lines(readFile(sink));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    // Sink lines are LEVEL<TAB>TEXT; a line without a tab is skipped.
    if (tab != std::string::npos) run.sink.push_back({std::atoi(line.substr(0, tab).c_str()), line.substr(tab + 1)});
  }
  for (const std::string& file : {out, err, track, sink}) std::remove(file.c_str());
  rmdir(dir.c_str());
  return run;
}

// Gathers the child's own failure lines, which it writes to the sink and never to stdout or
// stderr, to explain a nonzero status.
std::string failedSteps(const ChildRun& run) {
  std::string text;
  for (const auto& line : run.sink) {
    if (line.text.rfind("child step failed", 0) == 0) text += line.text + "\n";
  }
  return text;
}

class QuietOutput : public ::testing::Test {
 protected:
  // Each test starts its own simulator, whose port the child logs in to.
  void SetUp() override { sim = ruko::test::startSimulator(ruko::test::simOptions(0.05)); }
  std::unique_ptr<ruko::sim::Simulator> sim;
};

TEST_F(QuietOutput, SinkSetBeforeTheFirstFacadeGetsEveryLineWithItsLevelAndNothingIsPrinted) {
  const ChildRun run = runChild("sink", sim->port());
  ASSERT_EQ(run.status, 0) << failedSteps(run);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // Log lines, at their levels.
  EXPECT_EQ(run.count("sdk log: login  success.", LL_INFO), 1);
  // The track run and the joint move each issue a blocking motion call, hence at least two lines.
  EXPECT_GE(run.count("sdk log: User blocking call motion interface.", LL_INFO), 2);
  // Diagnostics, without the line end their stream needed.
  EXPECT_EQ(run.count("rootServiceRobotMoveControl called.cmd:0", LL_DEBUG), 1);
  EXPECT_EQ(run.count("robotServiceSetBoardIOStatus type : 5 name : U_DO_00 value : 1", LL_DEBUG), 1);
  // The track file the child writes has six poses, and each yields one toolEndPosition diagnostic.
  EXPECT_EQ(run.count("toolEndPosition:", LL_DEBUG), 6);
  // No sink line keeps a newline: the sink gets bare text, and the level travels separately.
  for (const auto& line : run.sink) {
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
  }
  // Nothing was asked before login, so nothing is reported as failed at construction.
  for (int level = LL_INFO; level <= LL_FATAL; ++level) {
    // Every level from INFO to FATAL is checked, so the line is absent at any level.
    EXPECT_EQ(run.count("Get movep joint range failed", level), 0);
  }
}

TEST_F(QuietOutput, WithoutTheSettingLinesGoToTheirStreamsAsEver) {
  const ChildRun run = runChild("default", sim->port());
  ASSERT_EQ(run.status, 0) << failedSteps(run);
  EXPECT_EQ(run.err, "");
  // The newlines on both sides show that each message sits on a line of its own in stdout.
  EXPECT_EQ(occurrences(run.out, "\nsdk log: login  success.\n"), 1);
  EXPECT_GE(occurrences(run.out, "\nsdk log: User blocking call motion interface.\n"), 2);
  EXPECT_EQ(occurrences(run.out, "\nrootServiceRobotMoveControl called.cmd:0\n"), 1);
  // The board-I/O trace ends its own line: the next output starts on a line of its own.
  EXPECT_EQ(occurrences(run.out, "\nrobotServiceSetBoardIOStatus type : 5 name : U_DO_00 value : 1\n"), 1);
  EXPECT_EQ(occurrences(run.out, "\ntoolEndPosition:"), 6);
  EXPECT_EQ(occurrences(run.out, "Get movep joint range failed"), 0);
  // stdout ends in a newline, so the last line written is complete.
  EXPECT_EQ(run.out.back(), '\n');
}

}  // namespace
