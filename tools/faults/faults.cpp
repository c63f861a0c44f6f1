// ruko_faults: the faults a link to the controller survives, measured through the public API.
//
// ruko-sim runs in one network namespace, this program's client in another, joined by a veth pair that the
// program makes itself (it needs root). For each fault it reports the return code of the call that was
// waiting, the time from the fault to that return, and how many disconnect events reached the event callback;
// then it logs in again on the same object. It prints a table and exits 0 when every row holds.
//
//   ruko_faults --sim PATH [--cycles N]
//
// Exit codes: 0 every row holds; 1 a row failed; 2 usage; 77 network namespaces cannot be made here (skip).
// The namespaces, the veth pair and every simulator are removed on every way out, a signal included; ones
// left behind by a run that was killed outright are removed by the next run.

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ruko_sdk/serviceinterface.h"

extern char** environ;

namespace rrn = ruko_robot_namespace;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int kSkip = 77;
constexpr const char* kPrefix = "rukof";
constexpr const char* kSimAddress = "10.77.0.1";
constexpr const char* kClientAddress = "10.77.0.2";
constexpr int kSimPort = 8899;
constexpr int kCyclePort = 8900;
// The detection bound the library promises with its default liveness (heartbeat after 1 s, deadline 2.5 s).
constexpr auto kDetectionBound = 3000ms;
constexpr double kDetectionBoundMs = 3000.0;

double msSince(Clock::time_point from, Clock::time_point to = Clock::now()) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// ---- Processes -------------------------------------------------------------------------------------------

// Runs a program and waits for it; its standard output is dropped. True on exit status 0.
bool run(const std::vector<std::string>& args, bool quiet = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- The two namespaces and the veth pair ------------------------------------------------------------------

// What a signal handler needs to clean up: fixed buffers, no allocation.
struct Teardown {
  char simNs[32] = "";
  char clientNs[32] = "";
  std::atomic<pid_t> sims[4] = {};
};
Teardown g_teardown;

void removeNamespace(const char* name) {
  if (name[0] != '\0') run({"ip", "netns", "del", name}, true);
}

void tearDown() {
  for (auto& sim : g_teardown.sims) {
    const pid_t pid = sim.exchange(0);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Deleting a namespace takes the veth end in it, and so the pair, with it.
  removeNamespace(g_teardown.simNs);
  removeNamespace(g_teardown.clientNs);
  g_teardown.simNs[0] = g_teardown.clientNs[0] = '\0';
}

void onSignal(int number) {
  tearDown();
  std::signal(number, SIG_DFL);
  std::raise(number);
}

// The state letter of /proc/.../stat ('R', 'S', 'T' stopped, 'Z' zombie, ...); 0 when it cannot be read.
char taskState(const std::string& statPath) {
  FILE* f = std::fopen(statPath.c_str(), "r");
  if (f == nullptr) return 0;
  // pid (comm) state ...; comm may hold blanks and parentheses, so read after the last ')'.
  char line[512] = "";
  const bool read = std::fgets(line, sizeof(line), f) != nullptr;
  std::fclose(f);
  const char* close = read ? std::strrchr(line, ')') : nullptr;
  return close != nullptr && close[1] == ' ' ? close[2] : 0;
}

// A zombie counts as gone: a run killed outright may wait a while for its parent to reap it.
bool processAlive(pid_t pid) {
  const char state = taskState("/proc/" + std::to_string(pid) + "/stat");
  return state != 0 && state != 'Z' && state != 'X';
}

// Namespaces of earlier runs whose program is gone (a run killed outright cannot clean up after itself).
void removeStaleNamespaces() {
  DIR* dir = opendir("/run/netns");
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const std::string head = std::string(kPrefix) + "-";
    if (name.compare(0, head.size(), head) != 0) continue;
    const size_t dash = name.rfind('-');
    const pid_t owner = static_cast<pid_t>(std::atoi(name.c_str() + dash + 1));
    if (owner > 0 && owner != getpid() && !processAlive(owner)) stale.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : stale) run({"ip", "netns", "del", name}, true);
}

class Network {
 public:
  // Empty on success, otherwise what failed.
  std::string create() {
    const std::string pid = std::to_string(getpid());
    simNs = std::string(kPrefix) + "-s-" + pid;
    clientNs = std::string(kPrefix) + "-c-" + pid;
    simLink = "rfs" + pid;
    clientLink = "rfc" + pid;
    if (!run({"ip", "netns", "add", simNs}, true)) return "ip netns add " + simNs;
    std::snprintf(g_teardown.simNs, sizeof(g_teardown.simNs), "%s", simNs.c_str());
    if (!run({"ip", "netns", "add", clientNs}, true)) return "ip netns add " + clientNs;
    std::snprintf(g_teardown.clientNs, sizeof(g_teardown.clientNs), "%s", clientNs.c_str());
    const std::vector<std::vector<std::string>> steps = {
        {"ip", "link", "add", simLink, "netns", simNs, "type", "veth", "peer", "name", clientLink, "netns", clientNs},
        {"ip", "-n", simNs, "addr", "add", std::string(kSimAddress) + "/24", "dev", simLink},
        {"ip", "-n", clientNs, "addr", "add", std::string(kClientAddress) + "/24", "dev", clientLink},
        {"ip", "-n", simNs, "link", "set", "lo", "up"},
        {"ip", "-n", clientNs, "link", "set", "lo", "up"},
        {"ip", "-n", simNs, "link", "set", simLink, "up"},
        {"ip", "-n", clientNs, "link", "set", clientLink, "up"},
    };
    for (const auto& step : steps) {
      if (!run(step)) return step[0] + " " + step[1] + " " + step[2] + " " + step[3] + " ...";
    }
    return "";
  }

  // The controller's side of the pair; the client's side loses its carrier with it.
  bool setControllerLink(bool up) { return run({"ip", "-n", simNs, "link", "set", simLink, up ? "up" : "down"}); }

  std::string simNs, clientNs, simLink, clientLink;
};

// Moves the calling thread, and every thread it starts later, into a named namespace.
bool enterNamespace(const std::string& name) {
  const int fd = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = setns(fd, CLONE_NEWNET) == 0;
  close(fd);
  return ok;
}

// ---- The simulator ---------------------------------------------------------------------------------------

class Simulator {
 public:
  Simulator(const std::string& path, const std::string& ns, int port, std::vector<std::string> extra) {
    std::vector<std::string> args = {path, "--host", kSimAddress, "--port", std::to_string(port)};
    args.insert(args.end(), extra.begin(), extra.end());
    const std::string nsPath = "/run/netns/" + ns;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
      // Only async-signal-safe calls from here: the parent has threads.
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a run that is killed outright
      const int fd = open(nsPath.c_str(), O_RDONLY);
      if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) _exit(127);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
    for (auto& slot : g_teardown.sims) {
      pid_t none = 0;
      if (slot.compare_exchange_strong(none, m_pid)) break;
    }
  }
  ~Simulator() {
    for (auto& slot : g_teardown.sims) {
      pid_t mine = m_pid;
      if (slot.compare_exchange_strong(mine, 0)) break;
    }
    if (m_pid > 0) {
      kill(m_pid, SIGCONT);
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Returns once every thread of the simulator has stopped: the signal takes effect only when a thread next
  // enters the kernel, and a request sent before that could still be answered.
  void freeze() {
    kill(m_pid, SIGSTOP);
    const std::string tasks = "/proc/" + std::to_string(m_pid) + "/task";
    for (int tries = 0; tries < 1000; ++tries) {
      bool allStopped = true;
      if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
          if (entry->d_name[0] == '.') continue;
          if (taskState(tasks + "/" + entry->d_name + "/stat") != 'T') allStopped = false;
        }
        closedir(dir);
      }
      if (allStopped) return;
      std::this_thread::sleep_for(1ms);
    }
  }
  void thaw() { kill(m_pid, SIGCONT); }

 private:
  pid_t m_pid = -1;
};

// ---- The application side ----------------------------------------------------------------------------------

// The last library lines, shown when a row fails.
class LogTail {
 public:
  static void onLine(rrn::LOG_LEVEL, const char* text, void* self) {
    auto* tail = static_cast<LogTail*>(self);
    std::lock_guard<std::mutex> lock(tail->m_mutex);
    tail->m_lines.emplace_back(text);
    if (tail->m_lines.size() > 30) tail->m_lines.pop_front();
  }
  void print() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::string& line : m_lines) std::fprintf(stderr, "    | %s\n", line.c_str());
  }

 private:
  std::mutex m_mutex;
  std::deque<std::string> m_lines;
};
LogTail g_log;

// One application connection: the facade and what reached its callbacks.
struct Session {
  ServiceInterface robot;
  std::atomic<int> disconnects{0};
  std::atomic<int> pushes{0};
  std::atomic<int64_t> firstDisconnectNs{0};

  Session() { robot.robotServiceRegisterRobotEventInfoCallback(&Session::onEvent, this); }

  static void onEvent(const rrn::RobotEventInfo* event, void* self) {
    auto* s = static_cast<Session*>(self);
    if (event->eventType != rrn::RobotEvent_socketDisconnected) return;
    int64_t none = 0;
    s->firstDisconnectNs.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
    ++s->disconnects;
  }
  static void onJointStatus(const rrn::JointStatus*, int, void* self) { ++static_cast<Session*>(self)->pushes; }

  Clock::time_point firstDisconnect() const { return Clock::time_point(Clock::duration(firstDisconnectNs.load())); }

  // The simulator may still be starting: a refused connect is tried again.
  int login(int port = kSimPort) {
    const auto until = Clock::now() + 10s;
    int rc = -1;
    do {
      rc = robot.robotServiceLogin(kSimAddress, port, "user", "password");
      if (rc != rrn::ErrCode_ConnectSocketFailed) return rc;
      std::this_thread::sleep_for(50ms);
    } while (Clock::now() < until);
    return rc;
  }

  // The proper start-up, whatever state the controller came up in.
  int startup() {
    rrn::ToolDynamicsParam tool{};
    rrn::ROBOT_SERVICE_STATE state = rrn::ROBOT_SERVICE_READY;
    return robot.rootServiceRobotStartup(tool, 6, true, true, 1000, state, true);
  }

  int loginAndStartup() {
    const int rc = login();
    return rc != 0 ? rc : startup();
  }

  void pushesOn() { robot.robotServiceRegisterRealTimeJointStatusCallback(&Session::onJointStatus, this); }

  bool waitForPushes(int count, std::chrono::milliseconds within = 5s) {
    const auto until = Clock::now() + within;
    const int start = pushes;
    while (pushes - start < count && Clock::now() < until) std::this_thread::sleep_for(10ms);
    return pushes - start >= count;
  }

  bool waitForDisconnects(int count, std::chrono::milliseconds within) {
    const auto until = Clock::now() + within;
    while (disconnects < count && Clock::now() < until) std::this_thread::sleep_for(5ms);
    return disconnects >= count;
  }
};

void printTable(const std::vector<struct Row>& rows);
std::vector<struct Row>& allRows();

// A call on its own thread, so that a call that never returns is reported instead of hanging the run.
class Call {
 public:
  explicit Call(std::function<int()> body) : m_state(std::make_shared<State>()) {
    m_thread = std::thread([body = std::move(body), state = m_state] {
      const int result = body();
      std::lock_guard<std::mutex> lock(state->mutex);
      state->result = result;
      state->returned = Clock::now();
      state->done = true;
      state->changed.notify_all();
    });
  }
  ~Call() {
    if (m_thread.joinable()) m_thread.join();
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // Waits for the return. A call that has not returned within `within` is a hang: the run cannot go on with
  // a thread stuck inside an object it would destroy, so the table so far is printed and the run ends.
  void wait(std::chrono::milliseconds within, const char* what) {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (!m_state->changed.wait_for(lock, within, [&] { return m_state->done; })) {
      std::printf("%s: the call did not return within %lld s; the run ends here\n", what,
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(within).count()));
      printTable(allRows());
      tearDown();
      std::_Exit(1);
    }
  }
  int result() const { return m_state->result; }
  Clock::time_point returned() const { return m_state->returned; }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    int result = 0;
    Clock::time_point returned;
  };
  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

// ---- Rows --------------------------------------------------------------------------------------------------

struct Row {
  std::string fault;
  std::string code = "-";       // the waiting call's return code
  double faultToReturnMs = -1;  // the fault to that return (or to the disconnect event when no call waits)
  int disconnectEvents = -1;
  std::string relogin = "-";  // a new login on the same object afterwards
  bool pass = false;
  std::string note;
};

struct Context {
  std::string simPath;
  Network& net;
};

// Logs in and starts the arm up; with `pushes`, also turns the joint-status push on and waits for it. False,
// with the reason in the row, when that fails.
bool ready(Session& s, Row& row, bool pushes) {
  if (const int rc = s.loginAndStartup()) {
    row.note = "start-up failed: " + std::to_string(rc);
    return false;
  }
  if (!pushes) return true;
  s.pushesOn();
  if (!s.waitForPushes(10)) {
    row.note = "no pushes";
    return false;
  }
  return true;
}

// A loss as promised: found within the bound, reported by exactly one event, and a new login works.
bool lostAsPromised(const Row& row) {
  return row.faultToReturnMs >= 0 && row.faultToReturnMs <= kDetectionBoundMs && row.disconnectEvents == 1 &&
         row.relogin == "0";
}

// After a loss: room for a second, wrong disconnect event to arrive; then the link back and a new login on the
// same object.
void countEventsAndLogInAgain(Context& ctx, Session& s, Row& row) {
  std::this_thread::sleep_for(500ms);
  row.disconnectEvents = s.disconnects;
  ctx.net.setControllerLink(true);
  row.relogin = std::to_string(s.login());
}

// A call that waits while the controller's link goes down: it must return ErrCode_SocketDisconnect within
// the bound, exactly one disconnect event must arrive, and a login on the same object must work once the
// link is back.
Row linkDownDuring(Context& ctx, const std::string& name, std::vector<std::string> simArgs,
                   const std::function<int(Session&)>& prepare, const std::function<int(Session&)>& waitingCall) {
  Row row;
  row.fault = name;
  Simulator sim(ctx.simPath, ctx.net.simNs, kSimPort, std::move(simArgs));
  Session s;
  const int ready = prepare(s);
  if (ready != 0) {
    row.note = "preparation failed: " + std::to_string(ready);
    return row;
  }
  Call call([&] { return waitingCall(s); });
  std::this_thread::sleep_for(500ms);  // the call is waiting now
  const auto fault = Clock::now();
  ctx.net.setControllerLink(false);
  call.wait(15s, name.c_str());
  row.code = std::to_string(call.result());
  row.faultToReturnMs = msSince(fault, call.returned());
  countEventsAndLogInAgain(ctx, s, row);
  row.pass = call.result() == rrn::ErrCode_SocketDisconnect && lostAsPromised(row);
  s.robot.robotServiceLogout();
  return row;
}

Row linkDownWhileIdle(Context& ctx) {
  Row row;
  row.fault = "link down, idle with pushes on";
  Simulator sim(ctx.simPath, ctx.net.simNs, kSimPort, {});
  Session s;
  if (!ready(s, row, true)) return row;
  const auto fault = Clock::now();
  ctx.net.setControllerLink(false);
  const bool noticed = s.waitForDisconnects(1, 15s);
  if (noticed) row.faultToReturnMs = msSince(fault, s.firstDisconnect());
  bool connected = true;
  s.robot.robotServiceGetConnectStatus(connected);
  row.code = connected ? "connected" : "disconnected";
  countEventsAndLogInAgain(ctx, s, row);
  row.note = "time to the disconnect event";
  row.pass = noticed && !connected && lostAsPromised(row);
  s.robot.robotServiceLogout();
  return row;
}

// The controller process stops with its connection open (its kernel still acknowledges): a request made then
// ends with the loss; the controller resumes after the deadline and a new login works.
Row controllerFrozen(Context& ctx) {
  Row row;
  row.fault = "controller frozen (SIGSTOP), resumed later";
  Simulator sim(ctx.simPath, ctx.net.simNs, kSimPort, {});
  Session s;
  if (!ready(s, row, false)) return row;
  const auto fault = Clock::now();
  sim.freeze();
  Call call([&] {
    rrn::RobotState state{};
    return s.robot.robotServiceGetRobotCurrentState(state);
  });
  call.wait(15s, row.fault.c_str());
  row.code = std::to_string(call.result());
  row.faultToReturnMs = msSince(fault, call.returned());
  std::this_thread::sleep_until(fault + kDetectionBound + 1s);
  sim.thaw();
  row.disconnectEvents = s.disconnects;
  row.relogin = std::to_string(s.login());
  rrn::RobotState state{};
  const int after = s.robot.robotServiceGetRobotCurrentState(state);
  row.note = "resumed " + std::to_string(static_cast<int>(msSince(fault) / 1000)) +
             " s after; request after login: " + std::to_string(after);
  row.pass = call.result() == rrn::ErrCode_SocketDisconnect && lostAsPromised(row) && after == 0;
  s.robot.robotServiceLogout();
  return row;
}

// The link goes down for a second, less than the deadline: the request sent meanwhile is answered once the
// link is back, no disconnect is reported, and the pushes go on where they were.
Row linkBlip(Context& ctx) {
  Row row;
  row.fault = "link down 1 s, then up (within the deadline)";
  Simulator sim(ctx.simPath, ctx.net.simNs, kSimPort, {"--push-hz", "50"});
  Session s;
  if (!ready(s, row, true)) return row;
  // The rate the controller manages on this machine, as the yardstick for the window after the fault.
  const int rateStart = s.pushes;
  std::this_thread::sleep_for(2s);
  const double perSecond = (s.pushes - rateStart) / 2.0;
  const int pushesBefore = s.pushes;
  const auto fault = Clock::now();
  ctx.net.setControllerLink(false);
  Call call([&] {
    rrn::RobotState state{};
    return s.robot.robotServiceGetRobotCurrentState(state);
  });
  std::this_thread::sleep_until(fault + 1s);
  ctx.net.setControllerLink(true);
  call.wait(15s, row.fault.c_str());
  row.code = std::to_string(call.result());
  row.faultToReturnMs = msSince(fault, call.returned());
  // Well past the deadline: a false alarm would have come by now.
  std::this_thread::sleep_until(fault + 5s);
  const int pushes = s.pushes - pushesBefore;
  row.disconnectEvents = s.disconnects;
  bool connected = false;
  s.robot.robotServiceGetConnectStatus(connected);
  // The pushes held back while the link was down arrive late, not lost: the window after the fault gets
  // what the controller sends at its usual rate.
  char note[160];
  std::snprintf(note, sizeof(note), "%d pushes in the 5 s from the fault, %.0f expected at the %.0f/s before it%s",
                pushes, perSecond * 5, perSecond, connected ? "" : "; connection lost");
  row.note = note;
  row.relogin = "not needed";
  row.pass = call.result() == 0 && row.disconnectEvents == 0 && connected && pushes >= 0.9 * perSecond * 5;
  s.robot.robotServiceLogout();
  return row;
}

// ---- Connect, lose, log in again ---------------------------------------------------------------------------

long procEntries(const char* path) {
  long count = 0;
  if (DIR* dir = opendir(path)) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

long residentKiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A controller that answers everything but heartbeats, so every connection is lost at its deadline (the
// frozen-controller road); many facades in parallel keep the stage short, each through `cycles` rounds.
Row cycles(Context& ctx, int total) {
  constexpr int kFacades = 25;
  // Longer than the 300 ms the library waits after each connect before the login's first request.
  constexpr int kIdleMs = 400, kDeadlineMs = 900;
  const int rounds = std::max(2, total / kFacades);
  Row row;
  row.fault = std::to_string(rounds * kFacades) + " connect / lose / log in again cycles";
  Simulator sim(ctx.simPath, ctx.net.simNs, kCyclePort, {"--no-reply", "115"});
  std::vector<std::unique_ptr<Session>> sessions;
  for (int i = 0; i < kFacades; ++i) {
    sessions.push_back(std::make_unique<Session>());
    sessions.back()->robot.robotServiceSetLinkLiveness(kIdleMs, kDeadlineMs);
  }
  std::atomic<int> failures{0};
  std::atomic<int> lostLate{0};
  std::atomic<int64_t> longestLossNs{0};
  std::string firstFailure;
  std::mutex failureMutex;
  const auto cycle = [&](Session& s, int round) {
    const int rc = s.login(kCyclePort);
    const auto loggedIn = Clock::now();
    if (rc != 0 || !s.waitForDisconnects(round + 1, std::chrono::milliseconds(kDeadlineMs) + 5s)) {
      ++failures;
      std::lock_guard<std::mutex> lock(failureMutex);
      if (firstFailure.empty())
        firstFailure = "login " + std::to_string(rc) + ", events " + std::to_string(s.disconnects);
      return;
    }
    const auto took = Clock::now() - loggedIn;
    int64_t longest = longestLossNs;
    while (took.count() > longest && !longestLossNs.compare_exchange_weak(longest, took.count())) {
    }
    if (took > std::chrono::milliseconds(kDeadlineMs) + 1500ms) ++lostLate;
  };
  const auto runRounds = [&](int from, int to) {
    std::vector<std::thread> threads;
    for (auto& session : sessions) {
      threads.emplace_back([&, s = session.get()] {
        for (int round = from; round < to; ++round) cycle(*s, round);
      });
    }
    for (std::thread& t : threads) t.join();
  };
  const auto start = Clock::now();
  runRounds(0, 1);  // warm-up: every facade has had its first connection and lost it
  const long fdsBefore = procEntries("/proc/self/fd");
  const long threadsBefore = procEntries("/proc/self/task");
  const long rssBefore = residentKiB();
  runRounds(1, rounds);
  const long fdsAfter = procEntries("/proc/self/fd");
  const long threadsAfter = procEntries("/proc/self/task");
  const long rssAfter = residentKiB();
  int events = 0;
  for (auto& session : sessions) events += session->disconnects;
  for (auto& session : sessions) session->robot.robotServiceLogout();

  row.code = std::to_string(rounds * kFacades - failures) + " of " + std::to_string(rounds * kFacades) + " ok";
  row.faultToReturnMs = std::chrono::duration<double, std::milli>(Clock::duration(longestLossNs.load())).count();
  row.disconnectEvents = events;
  row.relogin = "every cycle";
  char note[256];
  std::snprintf(
      note, sizeof(note),
      "deadline %d ms; longest login-to-event shown; %.0f s; fds %ld -> %ld, threads %ld -> %ld, RSS %ld -> %ld KiB",
      kDeadlineMs, msSince(start) / 1000, fdsBefore, fdsAfter, threadsBefore, threadsAfter, rssBefore, rssAfter);
  row.note = note;
  if (!firstFailure.empty()) row.note += "; first failure: " + firstFailure;
  row.pass = failures == 0 && lostLate == 0 && events == rounds * kFacades && fdsAfter == fdsBefore &&
             threadsAfter == threadsBefore && rssAfter - rssBefore < 4096;
  return row;
}

std::vector<Row>& allRows() {
  static std::vector<Row> rows;
  return rows;
}

void printTable(const std::vector<Row>& rows) {
  std::printf("\n| Fault | Return code | Fault to return (ms) | Disconnect events | New login | Holds | Note |\n");
  std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
  for (const Row& r : rows) {
    char ms[32] = "-";
    if (r.faultToReturnMs >= 0) std::snprintf(ms, sizeof(ms), "%.0f", r.faultToReturnMs);
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", r.fault.c_str(), r.code.c_str(), ms,
                r.disconnectEvents < 0 ? "-" : std::to_string(r.disconnectEvents).c_str(), r.relogin.c_str(),
                r.pass ? "yes" : "NO", r.note.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string simPath;
  int cycleCount = 1000;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--sim" && i + 1 < argc) {
      simPath = argv[++i];
    } else if (flag == "--cycles" && i + 1 < argc) {
      cycleCount = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: ruko_faults --sim PATH [--cycles N]\n");
      return 2;
    }
  }
  if (simPath.empty() || access(simPath.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "ruko_faults: --sim must name the ruko-sim program\n");
    return 2;
  }
  if (geteuid() != 0) {
    std::printf("SKIP: network namespaces need root; this run is not root.\n");
    return kSkip;
  }
  for (int number : {SIGINT, SIGTERM, SIGHUP}) std::signal(number, onSignal);
  removeStaleNamespaces();

  Network net;
  const std::string failed = net.create();
  if (!failed.empty()) {
    tearDown();
    std::printf("SKIP: cannot make the network namespaces and veth pair here (%s failed).\n", failed.c_str());
    return kSkip;
  }
  std::atexit(tearDown);
  // Before any library thread exists: they all start in the client's namespace.
  if (!enterNamespace(net.clientNs)) {
    std::printf("SKIP: cannot enter the client's network namespace %s.\n", net.clientNs.c_str());
    return kSkip;
  }
  ServiceInterface logOwner;
  logOwner.robotServiceRegisterLogPrintCallback(&LogTail::onLine, &g_log);

  Context ctx{simPath, net};
  std::vector<Row>& rows = allRows();
  const auto report = [&](Row row) {
    std::printf("%-48s %s\n", row.fault.c_str(), row.pass ? "holds" : "FAILS");
    std::fflush(stdout);
    if (!row.pass) g_log.print();
    rows.push_back(std::move(row));
  };

  // A blocking joint move of about 9 s: every joint limited to 0.2 rad/s.
  report(linkDownDuring(
      ctx, "link down during a blocking move", {},
      [](Session& s) {
        const int rc = s.loginAndStartup();
        if (rc != 0) return rc;
        s.robot.robotServiceInitGlobalMoveProfile();
        rrn::JointVelcAccParam slow{};
        for (double& v : slow.jointPara) v = 0.2;
        s.robot.robotServiceSetGlobalMoveJointMaxVelc(slow);
        for (double& v : slow.jointPara) v = 0.5;
        return s.robot.robotServiceSetGlobalMoveJointMaxAcc(slow);
      },
      [](Session& s) {
        double home[6] = {0.0, -0.2618, 1.7453, 0.4364, 1.5708, 0.0};
        return s.robot.robotServiceJointMove(home, true);
      }));
  // Lifecycle steps of 1 s: the start-up takes seconds.
  report(linkDownDuring(
      ctx, "link down during a start-up wait", {"--time-scale", "10"}, [](Session& s) { return s.login(); },
      [](Session& s) { return s.startup(); }));
  // The controller answers the state query (type 26) 4 s late, before the 5 s response wait.
  report(linkDownDuring(
      ctx, "link down during a request", {"--delay", "26=4000"}, [](Session& s) { return s.loginAndStartup(); },
      [](Session& s) {
        rrn::RobotState state{};
        return s.robot.robotServiceGetRobotCurrentState(state);
      }));
  report(linkDownWhileIdle(ctx));
  report(controllerFrozen(ctx));
  report(linkBlip(ctx));
  report(cycles(ctx, cycleCount));

  printTable(rows);
  logOwner.robotServiceRegisterLogPrintCallback(nullptr, nullptr);
  const bool allHold = std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.pass; });
  return allHold ? 0 : 1;
}
