#!/usr/bin/env python3
"""The simulator's web view in headless Chromium, while the quick start drives the arm through the library.

    web_view_test.py RUKO_SIM QUICKSTART [--screenshot PNG]

Checks: the 3D canvas renders; the page's joints match the simulator's within 1e-3 rad after the moves and its
own kinematics put the TCP where the simulator does; the event list shows the moves' ends; the track's
waypoints are drawn; the stream runs at the push rate capped to 60 Hz and the page draws at least 30 frames a
second; nothing of the password reaches the page; the view refuses anything but GET.
Exits 77 (skipped) when Chromium, its driver or Selenium is missing. With --screenshot it also saves the page
during the track move.
"""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SKIP = 77
PASSWORD = "password"  # the quick start's; the simulator is told to demand it, the page must never show it


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


def find_browser():
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver = shutil.which("chromedriver")
    if not chromium or not driver:
        skip("chromium or chromedriver not installed")
    try:
        from selenium import webdriver  # noqa: F401
    except ImportError:
        skip("python3-selenium not installed")
    return chromium, driver


def start_browser(chromium, driver_path, profile):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--window-size=1280,800", "--hide-scrollbars"):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service(driver_path), options=options)


def wait_for(what, predicate, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def get(url):
    with urllib.request.urlopen(url, timeout=5) as response:
        return response.read().decode("utf-8")


def status_of(url, method):
    request = urllib.request.Request(url, data=b"{}", method=method)
    try:
        with urllib.request.urlopen(request, timeout=5) as response:
            return response.status
    except urllib.error.HTTPError as error:
        return error.code


class Sim:
    """ruko-sim on free ports, with the web view; stopped with SIGTERM."""

    def __init__(self, binary, push_hz, time_scale):
        self.out = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(
            [binary, "--port", "0", "--http", "0", "--push-hz", str(push_hz), "--time-scale", str(time_scale),
             "--user", "user", "--password", PASSWORD], stdout=self.out, stderr=subprocess.STDOUT)
        text = wait_for("ruko-sim to start", self._web_line, 10)
        self.port = int(re.search(r"listening on [0-9.]+:(\d+)", text).group(1))
        self.http = "http://127.0.0.1:%s" % re.search(r"web view on http://[0-9.]+:(\d+)/", text).group(1)

    def _web_line(self):
        if self.process.poll() is not None:
            self.out.seek(0)
            raise AssertionError("ruko-sim ended: " + self.out.read())
        self.out.seek(0)
        text = self.out.read()
        return text if "web view on" in text else None

    def stop(self):
        self.process.terminate()
        code = self.process.wait(10)
        assert code == 0, "ruko-sim exited with %d" % code


# Counts the canvas pixels that differ from the background, through a 2D copy of the WebGL canvas.
COUNT_DRAWN = """
const c = document.getElementById('scene');
const copy = document.createElement('canvas');
copy.width = c.width; copy.height = c.height;
const g = copy.getContext('2d');
g.drawImage(c, 0, 0);
const d = g.getImageData(0, 0, copy.width, copy.height).data;
let drawn = 0;
for (let i = 0; i < d.length; i += 4) {
  if (Math.abs(d[i] - 0x15) + Math.abs(d[i + 1] - 0x18) + Math.abs(d[i + 2] - 0x1d) > 24) ++drawn;
}
return [drawn, copy.width * copy.height];
"""

SAMPLE = """
const v = window.rukoView;
return {fps: v.fps, hz: v.streamHz, path: v.pathPoints || 0, moving: !!(v.latest && v.latest.arm.moving),
        messages: v.messages, error: v.error || null};
"""


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    sim_binary, quickstart = sys.argv[1], sys.argv[2]
    screenshot = sys.argv[sys.argv.index("--screenshot") + 1] if "--screenshot" in sys.argv else None
    chromium, driver_path = find_browser()

    push_hz = 100  # above the page's cap: the stream must hold at 60 Hz
    sim = Sim(sim_binary, push_hz, 1.0 if screenshot else 0.3)
    profile = tempfile.mkdtemp(prefix="ruko-web-view-")
    browser = None
    try:
        browser = start_browser(chromium, driver_path, profile)
        browser.get(sim.http + "/")
        wait_for("the stream", lambda: browser.execute_script(
            "return window.rukoView && window.rukoView.connected && window.rukoView.messages > 5"))
        time.sleep(2.0)  # the page's rate counters look back over two seconds

        driver = subprocess.Popen([quickstart, "127.0.0.1", str(sim.port)], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True)
        samples = []
        shot_taken = False
        while driver.poll() is None:
            sample = browser.execute_script(SAMPLE)
            assert sample["error"] is None, sample["error"]
            samples.append(sample)
            if screenshot and not shot_taken and sample["moving"] and sample["path"] == 4:
                time.sleep(0.4)  # into the track, with a little of the plot behind it
                browser.save_screenshot(screenshot)
                shot_taken = True
            time.sleep(0.1)
        output = driver.stdout.read()
        assert driver.returncode == 0, "quick start failed:\n" + output
        if screenshot:
            assert shot_taken, "no track move was seen for the screenshot"

        # Rates, from the page's own counters (each over a sliding window, full by now).
        settled = samples
        hz = [s["hz"] for s in settled]
        fps = [s["fps"] for s in settled]
        software = browser.execute_script("return window.rukoView.softwareGl")
        print("stream %.1f Hz (median; max %.1f), page %d fps (median; min %d), %d samples, %s GL" %
              (statistics.median(hz), max(hz), statistics.median(fps), min(fps), len(settled),
               "software" if software else "hardware"))
        assert max(hz) <= 62, "the stream exceeded 60 Hz: %s" % max(hz)
        assert statistics.median(hz) >= 45, "the stream ran at %.1f Hz, not near 60" % statistics.median(hz)
        assert statistics.median(fps) >= 30, "the page drew %d frames a second" % statistics.median(fps)
        assert max(s["path"] for s in samples) == 4, "the track's start and three waypoints were not drawn"

        # The arm is at rest: the page shows the simulator's joints once it has an observation from after now.
        state = json.loads(get(sim.http + "/api/state"))
        wait_for("a newer observation", lambda: browser.execute_script(
            "return window.rukoView.latest.t > arguments[0]", state["t"]))
        page_joints = [float(browser.find_element("id", "joint-%d" % i).get_attribute("data-value"))
                       for i in range(6)]
        for i, (page, sim_value) in enumerate(zip(page_joints, state["joints"])):
            assert abs(page - sim_value) <= 1e-3, "joint %d: page %f, simulator %f" % (i + 1, page, sim_value)
        page_tcp = browser.execute_script("return window.rukoView.pageTcp")
        for page, sim_value in zip(page_tcp, state["tcp"]["position"]):
            assert abs(page - sim_value) <= 1e-6, "the page's TCP %s, the simulator's %s" % (page_tcp, state["tcp"])

        arrivals = browser.find_elements("css selector", '#events li[data-type="22"]')
        assert arrivals, "no move's end (event 22) in the event list"
        assert "at track target position" in arrivals[0].text, arrivals[0].text
        stopped = browser.find_elements("css selector", '#events li[data-type="1300"]')
        assert stopped, "the stopped move's end (event 1300) is not in the event list"

        drawn, total = browser.execute_script(COUNT_DRAWN)
        assert drawn > total * 0.01, "the 3D canvas is blank (%d of %d pixels drawn)" % (drawn, total)

        for text in (browser.page_source, get(sim.http + "/api/model"), get(sim.http + "/api/state"),
                     get(sim.http + "/app.js")):
            assert PASSWORD not in text, "the password reached the page"
        for method in ("POST", "PUT", "DELETE", "PATCH"):
            code = status_of(sim.http + "/api/state", method)
            assert code == 405, "%s was answered with %d" % (method, code)
        print("ok: %d of %d pixels drawn, joints %s" % (drawn, total, ["%.4f" % j for j in page_joints]))
    finally:
        if browser is not None:
            browser.quit()
        sim.stop()
        shutil.rmtree(profile, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
