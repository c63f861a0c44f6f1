// The web view's HTTP side without a browser: what it serves and refuses, the stream's content and pace
// limit, its stream cap, and a stop that ends open streams instead of hanging on them.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "control_channel.h"
#include "simulator.h"
#include "web_view.h"

using namespace std::chrono_literals;

namespace {

// Each test gets a fresh simulator pushing at 20 Hz with a password set, and a read-only web view
// with default options. The ServesThePageAndItsDataOnly test checks that the password never
// appears in any response body.
class WebViewServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ruko::sim::Options options;
    options.pushHz = 20;  // below the page's cap: the stream follows it
    options.password = "hunter2-secret";
    options.user = "user";
    sim = std::make_unique<ruko::sim::Simulator>(options);
    std::string error;
    ASSERT_TRUE(sim->start(&error)) << error;
    web = std::make_unique<ruko::sim::WebView>(*sim, ruko::sim::WebOptions());
    ASSERT_TRUE(web->start(&error)) << error;
  }

  // The 5 s read timeout makes a stalled server fail the request instead of hanging the test.
  httplib::Client client() {
    httplib::Client c("127.0.0.1", web->port());
    c.set_read_timeout(5, 0);
    return c;
  }

  // Reads the stream until `messages` observations have come; returns them.
  std::vector<std::string> readStream(size_t messages) {
    std::vector<std::string> out;
    std::string buffer;
    auto c = client();
    // The stream arrives in arbitrary chunks, so bytes are buffered and split at the blank line
    // ending each observation. A chunk may end mid-observation, and its remainder waits in
    // `buffer` for the next chunk.
    c.Get("/api/stream", [&](const char* data, size_t size) {
      buffer.append(data, size);
      size_t end;
      while ((end = buffer.find("\n\n")) != std::string::npos) {
        out.push_back(buffer.substr(0, end));
        buffer.erase(0, end + 2);
      }
      // Returning false makes httplib stop the download. With messages = 3, the receiver returns
      // false as soon as the third observation is split off.
      return out.size() < messages;
    });
    return out;
  }

  std::unique_ptr<ruko::sim::Simulator> sim;
  std::unique_ptr<ruko::sim::WebView> web;
};

TEST_F(WebViewServer, ServesThePageAndItsDataOnly) {
  auto c = client();
  struct Case {
    const char* method;
    const char* path;
    int status;
    const char* contains;
  } cases[] = {
      {"GET", "/", 200, "<canvas id=\"scene\""},
      {"GET", "/app.js", 200, "EventSource"},
      {"GET", "/names.js", 200, "U_DI_0"},
      {"GET", "/style.css", 200, "#scene"},
      {"GET", "/three.min.js", 200, "WebGLRenderer"},
      {"GET", "/api/model", 200, "\"streamHz\":20"},
      {"GET", "/api/state", 200, "\"joints\":"},
      {"GET", "/index.html", 404, ""},
      {"GET", "/../CMakeLists.txt", 404, ""},
      {"GET", "/web/app.js", 404, ""},
      {"POST", "/api/state", 405, ""},
      {"POST", "/api/control", 405, "read-only"},
      {"GET", "/api/control", 404, ""},
      {"PUT", "/api/model", 405, ""},
      {"DELETE", "/", 405, ""},
      {"PATCH", "/api/stream", 405, ""},
  };
  // Any method that is not GET, POST, PUT or DELETE is sent as PATCH.
  for (const Case& k : cases) {
    httplib::Result r = std::string(k.method) == "GET"      ? c.Get(k.path)
                        : std::string(k.method) == "POST"   ? c.Post(k.path, "{}", "application/json")
                        : std::string(k.method) == "PUT"    ? c.Put(k.path, "{}", "application/json")
                        : std::string(k.method) == "DELETE" ? c.Delete(k.path)
                                                            : c.Patch(k.path, "{}", "application/json");
    ASSERT_TRUE(r) << k.method << " " << k.path;
    EXPECT_EQ(r->status, k.status) << k.method << " " << k.path;
    // An empty `contains` is always found at position 0, so the 404 and 405 cases without text
    // check only the status.
    EXPECT_NE(r->body.find(k.contains), std::string::npos) << k.method << " " << k.path;
    EXPECT_EQ(r->body.find("hunter2"), std::string::npos) << k.path;
  }
}

TEST_F(WebViewServer, StreamSendsThePathOnceAndNewEventsOnce) {
  // The event is injected before any reader connects, so only the first observation's recent
  // events can carry it.
  sim->injectEvent(26, 5, "before the stream");
  const auto first = readStream(3);
  ASSERT_EQ(first.size(), 3u);
  // rfind with position 0 checks only that the observation starts with "data: {".
  EXPECT_EQ(first[0].rfind("data: {", 0), 0u);
  EXPECT_NE(first[0].find("\"path\":[]"), std::string::npos) << "the first observation carries the path";
  EXPECT_NE(first[0].find("before the stream"), std::string::npos) << "and the recent events";
  // Later observations repeat neither the path nor the event already sent.
  for (size_t k = 1; k < first.size(); ++k) {
    EXPECT_EQ(first[k].find("\"path\""), std::string::npos) << k;
    EXPECT_NE(first[k].find("\"events\":[]"), std::string::npos) << k;
  }
}

TEST_F(WebViewServer, StreamFollowsThePushRateNeverFaster) {
  // 20 Hz: 11 observations span 0.5 s of the simulator's clock at the least (the stream never bursts).
  const auto messages = readStream(11);
  ASSERT_EQ(messages.size(), 11u);
  auto timeOf = [](const std::string& m) { return std::stod(m.substr(m.find("\"t\":") + 4)); };
  // Eleven observations span ten intervals, 10 × 50 ms = 0.5 s. stod reads the number after
  // "\"t\":" and stops at the following comma. The 0.01 margin allows for rounding in the clock
  // values.
  EXPECT_GE(timeOf(messages.back()) - timeOf(messages.front()), 0.5 - 0.01);
}

TEST_F(WebViewServer, RefusesAStreamBeyondTheCapAndStopsWithStreamsOpen) {
  std::atomic<int> open{0};
  std::vector<std::thread> readers;
  // Each reader counts itself once, on its first chunk. That way `open` reaches kMaxStreams only
  // when every stream is actually delivering data.
  for (int i = 0; i < ruko::sim::WebView::kMaxStreams; ++i) {
    readers.emplace_back([&] {
      httplib::Client c("127.0.0.1", web->port());
      bool counted = false;
      c.Get("/api/stream", [&](const char*, size_t) {
        if (!counted) ++open;
        counted = true;
        return true;  // reads until the server ends the stream
      });
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Polls for up to 10 s, then the assertion below fails if not every stream has opened.
  while (open < ruko::sim::WebView::kMaxStreams && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(open, ruko::sim::WebView::kMaxStreams);
  // Only with every slot taken does one more stream get 503.
  auto extra = client().Get("/api/stream");
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->status, 503);
  auto page = client().Get("/");  // files are still served beside the full set of streams
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);

  // Every reader's receiver returns true forever, so these joins return only if stop() closes the
  // streams from the server side.
  web->stop();  // must end the open streams, not wait for their readers
  for (auto& reader : readers) reader.join();
  // After stop nothing listens, so the request fails and the Result converts to false.
  EXPECT_FALSE(client().Get("/"));
}

// The view with its controls on (ruko-sim --http-control), over a ready arm.
class WebViewControls : public ::testing::Test {
 protected:
  // A ready arm, a 0.2 time scale and controls switched on, so the control path accepts commands.
  void SetUp() override {
    ruko::sim::Options options;
    options.ready = true;
    options.timeScale = 0.2;
    sim = std::make_unique<ruko::sim::Simulator>(options);
    std::string error;
    ASSERT_TRUE(sim->start(&error)) << error;
    ruko::sim::WebOptions webOptions;
    webOptions.controls = true;
    web = std::make_unique<ruko::sim::WebView>(*sim, webOptions);
    ASSERT_TRUE(web->start(&error)) << error;
  }

  // The token travels in X-Ruko-Token. An optional Host header mimics a page loaded under another
  // name.
  httplib::Result send(const std::string& line, const std::string& token, const char* host = nullptr) {
    httplib::Client c("127.0.0.1", web->port());
    c.set_read_timeout(5, 0);
    httplib::Headers headers{{"X-Ruko-Token", token}};
    if (host != nullptr) headers.emplace("Host", host);
    return c.Post("/api/control", headers, line, "text/plain");
  }

  std::unique_ptr<ruko::sim::Simulator> sim;
  std::unique_ptr<ruko::sim::WebView> web;
};

TEST_F(WebViewControls, CarriesOutChannelCommandsOnlyWithTheRunsTokenFromThisMachine) {
  const std::string token = web->controlToken();
  // Checks that the run's token is 32 characters long.
  ASSERT_EQ(token.size(), 32u);
  struct Case {
    const char* line;
    std::string token;
    const char* host;
    int status;
    const char* reply;
    int di36;  // board DI 36 (U_DI_00) afterwards
  } cases[] = {
      {"di 36 1", "", nullptr, 403, "needs the page's token", 0},
      {"di 36 1", std::string(32, '0'), nullptr, 403, "needs the page's token", 0},
      {"di 36 1", token.substr(0, 31), nullptr, 403, "needs the page's token", 0},
      {"di 36 1", token, "rebound.example.com:80", 403, "by its address", 0},
      {"di 36 1\ndi 37 1", token, nullptr, 400, "one command line", 0},
      {"di 36 1", token, "localhost", 200, "ok", 1},
      {"di 36 0\r\n", token, nullptr, 200, "ok", 0},
      {"di 99 1", token, nullptr, 409, "error di: no input 99", 0},
      {"frobnicate", token, nullptr, 409, "error unknown command", 0},
  };
  // The cases run in order, and DI 36 carries over between them. The sixth case sets it to 1 and
  // the seventh clears it, accepting a trailing CRLF. Wrong tokens (empty, all zeros, one
  // character short) and a foreign Host all get 403. Two lines get 400, and an unknown input or
  // command gets 409.
  for (const Case& k : cases) {
    auto r = send(k.line, k.token, k.host);
    ASSERT_TRUE(r) << k.line;
    EXPECT_EQ(r->status, k.status) << k.line << " host " << (k.host ? k.host : "-");
    EXPECT_NE(r->body.find(k.reply), std::string::npos) << r->body;
    // Checking the input after every request shows that no refused request changed it.
    EXPECT_EQ(sim->io().boardDI[36], static_cast<uint32_t>(k.di36)) << k.line;
  }
  // The token reaches a page loaded under this machine's address, never one under another name.
  httplib::Client c("127.0.0.1", web->port());
  auto model = c.Get("/api/model");
  ASSERT_TRUE(model);
  EXPECT_NE(model->body.find("\"controls\":true,\"token\":\"" + token + "\""), std::string::npos) << model->body;
  auto rebound = c.Get("/api/model", httplib::Headers{{"Host", "rebound.example.com"}});
  ASSERT_TRUE(rebound);
  EXPECT_EQ(rebound->body.find(token), std::string::npos);
  // Still nothing but GET and the control path.
  auto other = c.Post("/api/state", httplib::Headers{{"X-Ruko-Token", token}}, "di 36 1", "text/plain");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 405);
  // A valid token does not open any other path: POST to /api/state is still 405, and DI 36 stays
  // 0.
  EXPECT_EQ(sim->io().boardDI[36], 0u);
}

TEST_F(WebViewControls, TheSameLineDoesWhatTheControlChannelDoes) {
  const std::string token = web->controlToken();
  // The web line behaves like the control channel: estop answers "ok sent to 0" and sets the
  // simulator's emergency stop.
  auto r = send("estop", token);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "ok sent to 0\n");
  EXPECT_TRUE(sim->state().emergencyStop);
  r = send("jog 2 +", token);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 409);
  // After the emergency stop a jog is refused with 409. Its body is exactly
  // ControlChannel::execute's reply for the same line, plus a newline.
  EXPECT_EQ(r->body, ruko::sim::ControlChannel::execute(*sim, "jog 2 +") + "\n");
  EXPECT_NE(r->body.find("emergency stop"), std::string::npos) << r->body;
}

TEST(WebViewStart, RefusesAMissingPageABusyPortAndASecondStart) {
  ruko::sim::Simulator sim;
  std::string error;
  ASSERT_TRUE(sim.start(&error)) << error;
  ruko::sim::WebOptions options;
  options.root = "/nonexistent/web";
  ruko::sim::WebView missing(sim, options);
  // A root without index.html makes start fail, and the error names the missing file's full path.
  EXPECT_FALSE(missing.start(&error));
  EXPECT_NE(error.find("/nonexistent/web/index.html"), std::string::npos) << error;

  ruko::sim::WebView first(sim, ruko::sim::WebOptions());
  ASSERT_TRUE(first.start(&error)) << error;
  // A second start of a running view is refused with an error mentioning "once".
  EXPECT_FALSE(first.start(&error));
  EXPECT_NE(error.find("once"), std::string::npos) << error;
  ruko::sim::WebOptions same;
  same.port = first.port();
  ruko::sim::WebView second(sim, same);
  // A second view on a port already in use fails with "cannot listen".
  EXPECT_FALSE(second.start(&error));
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

}  // namespace
