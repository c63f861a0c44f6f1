#include "web_view.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "control_channel.h"
#include "simulator.h"
#include "web_state.h"

namespace ruko {
namespace sim {

namespace {

struct PageFile {
  const char* path;  // as requested
  const char* file;  // in the root
  const char* type;
};

// Everything the page needs; nothing outside this list is served, so no request reaches the file system.
const PageFile kPageFiles[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/app.js", "app.js", "text/javascript; charset=utf-8"},
    {"/names.js", "names.js", "text/javascript; charset=utf-8"},
    {"/style.css", "style.css", "text/css; charset=utf-8"},
    {"/three.min.js", "three.min.js", "text/javascript; charset=utf-8"},
};

bool readFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *out = content.str();
  return static_cast<bool>(in) || in.eof();
}

// 128 random bits as hex, fresh per run.
std::string newToken() {
  std::random_device random;
  std::string token;
  const char* hex = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    const unsigned value = random();
    for (int nibble = 0; nibble < 4; ++nibble) token += hex[(value >> (4 * nibble)) & 0xf];
  }
  return token;
}

// Compares without stopping at the first difference, so the time taken says nothing about the token.
bool sameToken(const std::string& given, const std::string& token) {
  if (given.size() != token.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < token.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ token[i]);
  return difference == 0;
}

bool dottedIPv4(const std::string& host) {
  int parts = 0;
  size_t at = 0;
  while (at <= host.size()) {
    const size_t dot = std::min(host.find('.', at), host.size());
    const std::string part = host.substr(at, dot - at);
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    ++parts;
    at = dot + 1;
  }
  return parts == 4;
}

// The host part of a Host header ("127.0.0.1:8080", "[::1]:8080", "localhost"), lower case.
std::string hostOf(const std::string& header) {
  std::string host;
  if (!header.empty() && header[0] == '[') {
    host = header.substr(1, header.find(']') == std::string::npos ? std::string::npos : header.find(']') - 1);
  } else {
    host = header.substr(0, header.find(':'));
  }
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return host;
}

}  // namespace

struct WebView::Impl {
  Simulator& simulator;
  WebOptions options;
  double hz = 60.0;
  std::array<double, 24> dh{};
  std::string modelJson;          // with the control token when the controls are on
  std::string observerModelJson;  // without it
  std::string token;
  std::map<std::string, std::pair<std::string, std::string>> files;  // path -> (content type, body)

  httplib::Server server;
  std::thread thread;
  int port = 0;

  std::mutex stopMutex;
  std::condition_variable stopping;
  bool stopped = false;
  std::atomic<int> streams{0};
  std::atomic<bool> listenEnded{false};
  bool started = false;

  Impl(Simulator& sim, WebOptions opts) : simulator(sim), options(std::move(opts)) {}

  // Waits until `until` or stop(); true when it is time for the next tick.
  bool waitTick(std::chrono::steady_clock::time_point until) {
    std::unique_lock<std::mutex> lock(stopMutex);
    return !stopping.wait_until(lock, until, [this] { return stopped; });
  }

  void serveStream(httplib::Response& res) {
    if (streams.fetch_add(1) >= kMaxStreams) {
      streams.fetch_sub(1);
      res.status = 503;
      res.set_content("too many streams\n", "text/plain");
      return;
    }
    struct Cursor {
      uint64_t lastEvent = 0;
      uint64_t lastMove = ~uint64_t{0};
      std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
    };
    auto cursor = std::make_shared<Cursor>();
    const auto period =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / hz));
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, cursor, period](size_t, httplib::DataSink& sink) {
          if (!waitTick(cursor->next)) return false;
          // The next tick counts from the last one, not from now, so the rate holds; after a stall (a slow
          // reader) it restarts from now instead of bursting to catch up.
          const auto now = std::chrono::steady_clock::now();
          cursor->next = std::max(cursor->next + period, now);
          const Observation observation = simulator.observe();
          const std::vector<SimEvent> events = simulator.recentEvents(cursor->lastEvent);
          if (!events.empty()) cursor->lastEvent = events.back().serial;
          const bool newPath = observation.moveSerial != cursor->lastMove;
          cursor->lastMove = observation.moveSerial;
          const std::string message = "data: " + observationJson(observation, dh, events, newPath) + "\n\n";
          return sink.is_writable() && sink.write(message.data(), message.size());
        },
        [this](bool) { streams.fetch_sub(1); });
  }

  // A name that cannot have been rebound to this machine by someone else's DNS: an IP address, localhost or the
  // address the view was told to use.
  bool trustedHost(const httplib::Request& req) const {
    const std::string host = hostOf(req.get_header_value("Host"));
    return !host.empty() && (host == "localhost" || host == "::1" || dottedIPv4(host) || host == hostOf(options.host));
  }

  void control(const httplib::Request& req, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    const auto refuse = [&res](int status, const char* why) {
      res.status = status;
      res.set_content(std::string("error ") + why + "\n", "text/plain; charset=utf-8");
    };
    if (!trustedHost(req)) return refuse(403, "a control request must name this machine by its address");
    if (!sameToken(req.get_header_value("X-Ruko-Token"), token))
      return refuse(403, "a control request needs the page's token");
    std::string line = req.body;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.size() > ControlChannel::kMaxLine || line.find_first_of("\r\n") != std::string::npos) {
      return refuse(400, "one command line per request");
    }
    const std::string reply = ControlChannel::execute(simulator, line);
    res.status = reply.rfind("ok", 0) == 0 ? 200 : 409;
    res.set_content(reply + "\n", "text/plain; charset=utf-8");
  }

  void routes() {
    for (const auto& file : files) {
      const std::string path = file.first;
      server.Get(path, [this, path](const httplib::Request&, httplib::Response& res) {
        const auto& entry = files.at(path);
        res.set_content(entry.second, entry.first.c_str());
      });
    }
    server.Get("/api/model", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      res.set_content(trustedHost(req) ? modelJson : observerModelJson, "application/json");
    });
    server.Get("/api/state", [this](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      res.set_content(observationJson(simulator.observe(), dh, simulator.recentEvents(), true), "application/json");
    });
    server.Get("/api/stream", [this](const httplib::Request&, httplib::Response& res) { serveStream(res); });
    if (options.controls) {
      server.Post("/api/control", [this](const httplib::Request& req, httplib::Response& res) { control(req, res); });
    }
    // Everything else changes nothing: every other method and path is refused outright.
    const bool controls = options.controls;
    const auto refuse = [controls](const httplib::Request&, httplib::Response& res) {
      res.status = 405;
      res.set_header("Allow", "GET");
      res.set_content(controls ? "the web view takes control commands at POST /api/control only\n"
                               : "the web view is read-only (ruko-sim --http-control turns its controls on)\n",
                      "text/plain");
    };
    server.Post(".*", refuse);
    server.Put(".*", refuse);
    server.Patch(".*", refuse);
    server.Delete(".*", refuse);
  }
};

WebView::WebView(Simulator& simulator, WebOptions options) : m_impl(new Impl(simulator, std::move(options))) {}

WebView::~WebView() {
  stop();
}

std::string WebView::builtRoot() {
  return RUKO_SIM_WEB_ROOT;
}

bool WebView::start(std::string* error) {
  Impl& d = *m_impl;
  const auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (d.started) return fail("a web view starts once");
  d.started = true;
  const std::string root = d.options.root.empty() ? builtRoot() : d.options.root;
  for (const PageFile& file : kPageFiles) {
    std::string body;
    if (!readFile(root + "/" + file.file, &body)) return fail("cannot read the page file " + root + "/" + file.file);
    d.files[file.path] = {file.type, std::move(body)};
  }
  if (!(d.options.maxHz > 0.0)) return fail("the stream rate must be > 0");
  const ArmState arm = d.simulator.state();
  d.hz = std::min(d.options.maxHz, d.simulator.pushHz());
  d.dh = dhTableOf(arm.model);
  d.token = d.options.controls ? newToken() : std::string();
  d.modelJson = modelJson(arm.model, arm.version, d.hz, d.token);
  d.observerModelJson = modelJson(arm.model, arm.version, d.hz);

  // Two threads for files and state, the rest for streams: a stream holds its thread while it runs.
  d.server.new_task_queue = [] { return new httplib::ThreadPool(kMaxStreams + 2); };
  d.server.set_keep_alive_max_count(100);
  d.server.set_payload_max_length(2 * ControlChannel::kMaxLine);  // a control line; GETs carry no body
  // An idle keep-alive connection holds one of the few threads: let it go soon, so a page's stream never
  // waits long behind the connections that fetched its files.
  d.server.set_keep_alive_timeout(1);
  // A reader that takes nothing for this long loses its stream, so stop() never waits on it for longer.
  d.server.set_write_timeout(2, 0);
  // Address reuse only: the server's default also sets SO_REUSEPORT, which lets a second view bind a port
  // that is taken and share its connections without a word.
  d.server.set_socket_options([](int fd) {
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  d.routes();
  if (d.options.port == 0) {
    d.port = d.server.bind_to_any_port(d.options.host);
    if (d.port <= 0) return fail("cannot listen for HTTP on " + d.options.host);
  } else {
    errno = 0;
    if (!d.server.bind_to_port(d.options.host.c_str(), d.options.port)) {
      // The bind's own error (a port in use, a privileged port, an address not of this host) says what to do.
      const int bindError = errno;
      return fail("cannot listen for HTTP on " + d.options.host + ":" + std::to_string(d.options.port) +
                  (bindError != 0 ? std::string(": ") + std::strerror(bindError) : std::string()));
    }
    d.port = d.options.port;
  }
  {
    std::lock_guard<std::mutex> lock(d.stopMutex);
    d.stopped = false;
  }
  d.listenEnded = false;
  d.thread = std::thread([&d] {
    d.server.listen_after_bind();
    d.listenEnded = true;
  });
  // A stop() before the loop has begun would be lost (the server's stop only acts on a running loop).
  while (!d.server.is_running() && !d.listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void WebView::stop() {
  Impl& d = *m_impl;
  if (!d.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(d.stopMutex);
    d.stopped = true;
  }
  d.stopping.notify_all();  // every stream's wait ends, so the pool's threads can finish
  d.server.stop();
  d.thread.join();
}

int WebView::port() const {
  return m_impl->port;
}

double WebView::streamHz() const {
  return m_impl->hz;
}

const std::string& WebView::controlToken() const {
  return m_impl->token;
}

}  // namespace sim
}  // namespace ruko
