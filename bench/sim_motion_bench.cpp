// Does the simulator keep up while the arm moves? ruko-sim runs as a child process; clients enable the joint-angle
// push and one of them moves the arm back and forth for a few seconds. Reported per run: the simulator's CPU time per
// second of simulated motion (cpu_per_s, from the child's resource usage) and the share of the pushes due that the
// slowest client received (kept). Linear moves (each push solved along the straight line) against joint moves (the
// baseline: plain interpolation) and an idle arm, at 1 kHz to one client and 100 Hz to ten.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frame.h"
#include "move_bodies.h"
#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "sim_paths.h"

namespace {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;
namespace mc = ruko::robot::movecondition;
using Clock = std::chrono::steady_clock;
using Joints = std::array<double, 6>;

constexpr double kSeconds = 3.0;
const Joints kWork = {0.0, -0.3, 1.2, 0.5, 1.2, 0.0};
const Joints kLineEnd = {0.6, -0.1, 1.0, 0.5, 1.2, 0.3};

// ruko-sim on a free port, its output in a file; stop() ends it and returns its CPU seconds.
class SimChild {
 public:
  explicit SimChild(double pushHz) {
    char path[] = "/tmp/ruko_sim_bench_XXXXXX";
    const int out = mkstemp(path);
    m_output = path;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(out, 1);
      dup2(out, 2);
      const std::string hz = std::to_string(pushHz);
      execl(RUKO_SIM_PROGRAM, RUKO_SIM_PROGRAM, "--port", "0", "--no-control", "--ready", "--push-hz", hz.c_str(),
            "--joints", "0,-0.3,1.2,0.5,1.2,0", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out);
    for (int i = 0; i < 200 && m_port == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      FILE* file = std::fopen(m_output.c_str(), "r");
      char line[256];
      while (file != nullptr && std::fgets(line, sizeof(line), file) != nullptr) {
        const char* at = std::strstr(line, "listening on 127.0.0.1:");
        if (at != nullptr) m_port = std::atoi(at + std::strlen("listening on 127.0.0.1:"));
      }
      if (file != nullptr) std::fclose(file);
    }
  }
  ~SimChild() {
    if (m_pid > 0) stop();
    std::remove(m_output.c_str());
  }
  int port() const { return m_port; }
  double stop() {
    kill(m_pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(m_pid, &status, 0, &usage);
    m_pid = -1;
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }

 private:
  pid_t m_pid = -1;
  int m_port = 0;
  std::string m_output;
};

// One client: sends requests, counts the joint-angle pushes and notes the events it reads.
class Client {
 public:
  explicit Client(int port) : m_fd(ruko::test::connectLoopback(port, 20)) {
    m_reader = std::thread([this] { read(); });
  }
  ~Client() {
    m_stop = true;
    m_reader.join();
    close(m_fd);
  }
  void send(int type, const std::string& body = "") {
    const std::string bytes = ruko::sim::framePacket(type, body);
    ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  uint64_t pushes() const { return m_pushes; }
  uint64_t arrivals() const { return m_arrivals; }

 private:
  void read() {
    ruko::sim::FakeFrameParser parser;
    char buffer[65536];
    while (!m_stop) {
      const ssize_t n = recv(m_fd, buffer, sizeof(buffer), 0);
      if (n <= 0) continue;
      for (const ruko::sim::FakePacket& packet : parser.feed(buffer, static_cast<size_t>(n))) {
        if (packet.type == 7) ++m_pushes;
        if (packet.type != 2) continue;
        comm::ProtoCommunicationRobotEvent event;
        if (event.ParseFromString(packet.body) && event.eventtype() == 22) ++m_arrivals;
      }
    }
  }
  int m_fd = -1;
  std::atomic<bool> m_stop{false};
  std::atomic<uint64_t> m_pushes{0};
  std::atomic<uint64_t> m_arrivals{0};
  std::thread m_reader;
};

std::string loginBody() {
  comm::ProtoRequestLogin login;
  login.set_username("bench");
  login.set_passwd("bench");
  return login.SerializeAsString();
}

// range(0): clients, range(1): push rate, range(2): 2 linear moves, 1 joint moves, 0 no motion.
void BM_SimulatorDuringMotion(benchmark::State& state) {
  const int clientCount = static_cast<int>(state.range(0));
  const double hz = static_cast<double>(state.range(1));
  const int motion = static_cast<int>(state.range(2));
  for (auto _ : state) {
    SimChild sim(hz);
    if (sim.port() == 0) {
      state.SkipWithError("ruko-sim did not start");
      return;
    }
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < clientCount; ++i) {
      clients.emplace_back(new Client(sim.port()));
      clients.back()->send(0, loginBody());
      clients.back()->send(8);
    }
    const auto began = Clock::now();
    Client& mover = *clients.front();
    uint64_t sent = 0;
    while (Clock::now() - began < std::chrono::duration<double>(kSeconds)) {
      if (motion != 0 && mover.arrivals() == sent) {
        const mc::move_mode mode = motion == 2 ? mc::MODEL : mc::MODEJ;
        mover.send(22, ruko::test::moveBody(mode, {sent % 2 == 0 ? kLineEnd : kWork}));
        ++sent;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
    uint64_t fewest = UINT64_MAX;
    for (const auto& client : clients) fewest = std::min<uint64_t>(fewest, client->pushes());
    clients.clear();
    const double cpu = sim.stop();
    state.SetIterationTime(elapsed);
    state.counters["cpu_per_s"] = cpu / elapsed;
    state.counters["kept"] = static_cast<double>(fewest) / (hz * elapsed);
    state.counters["moves"] = static_cast<double>(sent);
  }
}
BENCHMARK(BM_SimulatorDuringMotion)
    ->ArgNames({"clients", "hz", "motion"})
    ->Args({1, 1000, 0})
    ->Args({1, 1000, 1})
    ->Args({1, 1000, 2})
    ->Args({10, 100, 0})
    ->Args({10, 100, 1})
    ->Args({10, 100, 2})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
// The planning a linear move costs the simulator once, when the move arrives (under its state lock): the 0.25 m
// line above solved in 2 mm steps (range(0) 1). Baseline (range(0) 0): a line of about one step, a single inverse
// kinematics from the start.
void BM_PlanLine(benchmark::State& state) {
  ruko::sim::PathRequest request;
  request.start = kWork;
  request.waypoints = {state.range(0) != 0 ? kLineEnd : Joints{0.0048, -0.2984, 1.1984, 0.5, 1.2, 0.0024}};
  ruko::sim::JointRange range;
  range.min.fill(-3.0);
  range.max.fill(3.0);
  ruko::sim::SolvedPath path;
  std::string why;
  for (auto _ : state) benchmark::DoNotOptimize(ruko::sim::linePath(request, range, &path, &why));
  state.counters["steps"] = static_cast<double>(path.joints.size());
}
BENCHMARK(BM_PlanLine)->ArgName("whole")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
