#ifndef RUKO_SIM_WEB_VIEW_H
#define RUKO_SIM_WEB_VIEW_H

// The simulator's live web view (ruko-sim --http PORT): an HTTP server that serves one page (sim/web/ and
// three.js, copied into the build tree) and the arm's state to it.
//
//   GET /             the page; /app.js, /names.js, /style.css, /three.min.js its files (nothing else is served)
//   GET /api/model    the model, version and DH table, once; with the controls on, also the run's control token
//   GET /api/state    one observation with every recent event and the latest move's path
//   GET /api/stream   server-sent events: an observation per tick at min(push rate, 60) Hz, each with the
//                     events since the one before and, when a new move began, its path
//   POST /api/control with the controls on only: one control channel command line as the body (control_channel.h),
//                     answered with the channel's reply line: 200 for "ok ...", 409 for "error ..."
//
// By default it observes only: no request changes the simulator (any method but GET is refused with 405). With
// WebOptions::controls (ruko-sim --http-control) the page drives the arm through POST /api/control, which carries
// out exactly what the control channel does for the same line. A control request must carry the run's token in
// the X-Ruko-Token header (403 without it): the token is random per run and reaches only a page that loaded
// /api/model under a Host that is an IP address, localhost or the view's own host, so neither a cross-site form
// nor a page behind a rebound DNS name can drive the arm. Nothing of the login credentials is ever sent. At most
// kMaxStreams streams run at once (each holds one of the server's threads); one more is refused with 503.
//
// Threads: start() runs the server on its own thread, which hands connections to a small pool; stop() (or
// the destructor) ends every stream and joins them. The simulator must outlive the view.

#include <memory>
#include <string>

namespace ruko {
namespace sim {

class Simulator;

struct WebOptions {
  std::string host = "127.0.0.1";  // a dotted IPv4 address or a host name
  int port = 0;                    // 0: a free port, see WebView::port()
  std::string root;                // the page's files; empty: the build tree's copy
  double maxHz = 60.0;             // the stream never goes faster than this (nor than the push rate)
  bool controls = false;           // POST /api/control (ruko-sim --http-control); off: observe only
};

class WebView {
 public:
  static constexpr int kMaxStreams = 4;

  WebView(Simulator& simulator, WebOptions options);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Reads the page's files and listens. False (with a reason in *error) when a file is missing or it
  // cannot listen. Once per object, also after stop().
  bool start(std::string* error = nullptr);
  void stop();
  int port() const;
  double streamHz() const;
  // The run's control token; empty while the controls are off.
  const std::string& controlToken() const;
  // The page's files as built, for ruko-sim's default.
  static std::string builtRoot();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace sim
}  // namespace ruko

#endif
