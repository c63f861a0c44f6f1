#!/usr/bin/env python3
"""The simulator's web view in headless Chromium, while the library drives the arm (the quick start, the ruko CLI).

    web_view_test.py RUKO_SIM QUICKSTART RUKO_CLI [--screenshots DIR]

Two runs of ruko-sim. Observe-only (no --http-control): the 3D canvas renders; the page's joints match the
simulator's within 1e-3 rad and its own kinematics put the TCP where the simulator does; the event list shows the
moves' ends with their names; inputs and outputs are listed apart by name; the track's waypoints are drawn; the
stream runs at the push rate capped to 60 Hz and the page draws at least 30 frames a second; nothing of the password
reaches the page; the page has no controls and every request but GET is refused, the page's own included.
With --http-control, everything through the page: an input switched on the page reads back through the library, an
analog input set by its slider too; the trail follows a linear move and the ghost stands at its target; a fault
raised from the page ends a blocking move with the fault's code; the emergency stop ends one too and holds the arm
until its release; a jog moves a joint while its button is held, and is refused while a program moves the arm; the
reset brings back the start state; and the page shows the disconnect within a second of the simulator's exit.
Exits 77 (skipped) when Chromium, its driver or Selenium is missing. With --screenshots it saves the idle arm, a
track move and the controls in use as DIR/simulator-web-idle.png, DIR/simulator-web.png, DIR/simulator-web-controls.png.
"""
import json
import math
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


def status_of(url, method, headers=None, body=b"{}"):
    request = urllib.request.Request(url, data=body, method=method, headers=headers or {})
    try:
        with urllib.request.urlopen(request, timeout=5) as response:
            return response.status
    except urllib.error.HTTPError as error:
        return error.code


class Sim:
    """ruko-sim on free ports, with the web view; stopped with SIGTERM."""

    def __init__(self, binary, push_hz, time_scale, controls=False):
        self.out = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(
            [binary, "--port", "0", "--http", "0", "--push-hz", str(push_hz), "--time-scale", str(time_scale),
             "--no-control", "--user", "user", "--password", PASSWORD] + (["--http-control"] if controls else []),
            stdout=self.out, stderr=subprocess.STDOUT)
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


class Page:
    """One browser on one simulator's page."""

    def __init__(self, browser, sim):
        self.browser = browser
        self.sim = sim
        browser.get(sim.http + "/")
        wait_for("the stream", lambda: self.js(
            "return window.rukoView && window.rukoView.connected && window.rukoView.messages > 5"))

    def js(self, script, *args):
        return self.browser.execute_script(script, *args)

    def latest(self):
        return self.js("return window.rukoView.latest")

    def flag(self, name):
        return self.browser.find_element("id", "flag-" + name).get_attribute("data-on") == "1"

    def io_cell(self, panel, name):
        return self.browser.find_element("css selector", '#%s [data-name="%s"]' % (panel, name))

    def click(self, css):
        self.browser.find_element("css selector", css).click()

    def last_reply(self, count_before):
        """The reply to the control request sent after `count_before` replies."""
        return wait_for("the control reply", lambda: self.js(
            "const r = window.rukoView.replies; return r.length > arguments[0] ? r[r.length - 1] : null",
            count_before))

    def replies(self):
        return self.js("return window.rukoView.replies.length")

    def wait_state(self, what, predicate, timeout=20.0):
        """The first observation that satisfies the predicate."""
        def check():
            state = self.latest()
            return state if state and predicate(state) else None
        return wait_for(what, check, timeout)

    def shot(self, directory, name):
        if directory:
            self.js("document.querySelector('aside').scrollTop = 0")
            time.sleep(0.1)
            self.browser.save_screenshot(os.path.join(directory, name))


def cli(ruko, sim, *words, background=False):
    command = [ruko, "--port", str(sim.port), "--user", "user", "--password", PASSWORD] + list(words)
    if background:
        return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
    return done.returncode, done.stdout


def io_value(ruko, sim, name):
    code, out = cli(ruko, sim, "io", "get", name)
    assert code == 0, out
    return float(re.search(r"^value\s+(\S+)", out, re.M).group(1))


def check_disconnect_shown(page, sim):
    """Stops the simulator; the page must say so in its header, every state greyed, within a second."""
    began = time.monotonic()
    sim.stop()
    shown = wait_for("the page to show the disconnect", lambda: page.js(
        "return document.body.classList.contains('offline') && "
        "document.getElementById('connection').textContent.startsWith('disconnected') ? performance.now() : 0"), 5)
    took = time.monotonic() - began
    assert took < 1.0, "the page showed the disconnect %.2f s after the simulator's stop" % took
    assert page.js("return window.rukoView.connected") is False
    grey = page.js("return getComputedStyle(document.querySelector('main')).filter")
    assert "grayscale" in grey, "the states are not greyed out: " + grey
    return took


def observe_run(chromium, driver_path, sim_binary, quickstart, shots):
    push_hz = 100  # above the page's cap: the stream must hold at 60 Hz
    sim = Sim(sim_binary, push_hz, 1.0 if shots else 0.3)
    profile = tempfile.mkdtemp(prefix="ruko-web-view-")
    browser = None
    try:
        browser = start_browser(chromium, driver_path, profile)
        page = Page(browser, sim)
        time.sleep(2.0)  # the page's rate counters look back over two seconds
        page.shot(shots, "simulator-web-idle.png")

        driver = subprocess.Popen([quickstart, "127.0.0.1", str(sim.port)], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True)
        samples = []
        shot_taken = False
        while driver.poll() is None:
            sample = browser.execute_script(SAMPLE)
            assert sample["error"] is None, sample["error"]
            samples.append(sample)
            if shots and not shot_taken and sample["moving"] and sample["path"] == 4:
                time.sleep(0.4)  # into the track, with a little of the plot and the trail behind it
                page.shot(shots, "simulator-web.png")
                shot_taken = True
            time.sleep(0.1)
        output = driver.stdout.read()
        assert driver.returncode == 0, "quick start failed:\n" + output
        if shots:
            assert shot_taken, "no track move was seen for the screenshot"

        # Rates, from the page's own counters (each over a sliding window, full by now).
        hz = [s["hz"] for s in samples]
        fps = [s["fps"] for s in samples]
        software = browser.execute_script("return window.rukoView.softwareGl")
        print("stream %.1f Hz (median; max %.1f), page %d fps (median; min %d), %d samples, %s GL" %
              (statistics.median(hz), max(hz), statistics.median(fps), min(fps), len(samples),
               "software" if software else "hardware"))
        assert max(hz) <= 62, "the stream exceeded 60 Hz: %s" % max(hz)
        assert statistics.median(hz) >= 45, "the stream ran at %.1f Hz, not near 60" % statistics.median(hz)
        # The frame rate is the browser's share of a CPU: on a machine loaded by other work (other builds on the
        # two cores) it says nothing about the page, so it is held to its floor only where the load leaves room.
        load = os.getloadavg()[0] / (os.cpu_count() or 1)
        if load <= 2.0:
            assert statistics.median(fps) >= 30, "the page drew %d frames a second" % statistics.median(fps)
        else:
            print("frame rate not held to its floor: load average %.1f per core" % load)
        assert page.js("return window.rukoView.mostPathPoints") == 4, "the track's start and three waypoints were not drawn"

        # The arm is at rest: the page shows the simulator's joints once it has an observation from after now.
        state = json.loads(get(sim.http + "/api/state"))
        wait_for("a newer observation", lambda: browser.execute_script(
            "return window.rukoView.latest.t > arguments[0]", state["t"]))
        page_joints = [float(browser.find_element("id", "joint-%d" % i).get_attribute("data-value"))
                       for i in range(6)]
        for i, (page_value, sim_value) in enumerate(zip(page_joints, state["joints"])):
            assert abs(page_value - sim_value) <= 1e-3, "joint %d: page %f, simulator %f" % (i + 1, page_value, sim_value)
        page_tcp = browser.execute_script("return window.rukoView.pageTcp")
        for page_value, sim_value in zip(page_tcp, state["tcp"]["position"]):
            assert abs(page_value - sim_value) <= 1e-6, "the page's TCP %s, the simulator's %s" % (page_tcp, state["tcp"])

        # Events by number and name.
        for event_type, name, text in ((22, "atTrackTargetPos", "at track target position"),
                                       (1300, "MoveEnterStopState", None)):
            items = browser.find_elements("css selector", '#events li[data-type="%d"]' % event_type)
            assert items, "no event %d in the event list" % event_type
            assert name in items[0].text, items[0].text
            if text:
                assert text in items[0].text, items[0].text

        # I/O by name, inputs and outputs apart.
        for panel, name in (("inputs", "U_DI_00"), ("inputs", "U_DI_17"), ("inputs", "SI00"), ("inputs", "VI0"),
                            ("inputs", "T_AI_00"), ("outputs", "U_DO_00"), ("outputs", "VO0")):
            cell = page.io_cell(panel, name)
            assert name in cell.get_attribute("textContent"), (panel, name)
        assert not browser.find_elements("css selector", '#outputs [data-name="U_DI_00"]'), "an input among outputs"
        assert not browser.find_elements("css selector", '#inputs [data-name="U_DO_00"]'), "an output among inputs"
        assert page.io_cell("inputs", "U_DI_00").get_attribute("data-index") == "36"

        drawn, total = browser.execute_script(COUNT_DRAWN)
        assert drawn > total * 0.01, "the 3D canvas is blank (%d of %d pixels drawn)" % (drawn, total)

        model_text = get(sim.http + "/api/model")
        for text in (browser.page_source, model_text, get(sim.http + "/api/state"), get(sim.http + "/app.js")):
            assert PASSWORD not in text, "the password reached the page"

        # Observe only: no controls on the page, no token, and every request that could change something refused,
        # whatever it carries; the page's own control request too, and the arm is unchanged after them.
        assert not browser.find_elements("id", "controls"), "the page shows controls without --http-control"
        assert json.loads(model_text)["controls"] is False and "token" not in json.loads(model_text)
        for method in ("POST", "PUT", "DELETE", "PATCH"):
            for path in ("/api/control", "/api/state", "/"):
                for body in (b"estop", b"di 36 1"):
                    code = status_of(sim.http + path, method, {"X-Ruko-Token": "0" * 32}, body)
                    assert code == 405, "%s %s was answered with %d" % (method, path, code)
        before = page.replies()
        page.js("window.rukoControl('estop')")
        assert page.last_reply(before)["status"] == 405
        time.sleep(0.2)
        assert not page.flag("emergencyStop")
        assert json.loads(get(sim.http + "/api/state"))["io"]["boardDI"][36] == 0
        print("observe only: %d of %d pixels drawn, joints %s" % (drawn, total, ["%.4f" % j for j in page_joints]))
    finally:
        if browser is not None:
            browser.quit()
        if sim.process.poll() is None:
            sim.stop()
        shutil.rmtree(profile, ignore_errors=True)


def point_to_segment(p, a, b):
    ab = [b[i] - a[i] for i in range(3)]
    ap = [p[i] - a[i] for i in range(3)]
    length2 = sum(v * v for v in ab)
    u = max(0.0, min(1.0, sum(ap[i] * ab[i] for i in range(3)) / length2))
    return math.dist(p, [a[i] + u * ab[i] for i in range(3)]), u


def controls_run(chromium, driver_path, sim_binary, ruko, shots):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.support.ui import Select
    sim = Sim(sim_binary, 60, 1.0, controls=True)
    profile = tempfile.mkdtemp(prefix="ruko-web-view-")
    browser = None
    try:
        browser = start_browser(chromium, driver_path, profile)
        if shots:
            browser.set_window_size(1280, 1100)  # room for the controls and the inputs in the picture
        page = Page(browser, sim)
        assert browser.find_element("id", "controls").is_displayed()
        assert page.js("return window.rukoView.model.controls && window.rukoView.model.token.length") == 32
        # The token is the run's: a control request without it, or with another, changes nothing.
        for headers in ({}, {"X-Ruko-Token": "0" * 32}):
            assert status_of(sim.http + "/api/control", "POST", headers, b"di 36 1") == 403
        assert status_of(sim.http + "/api/state", "POST",
                         {"X-Ruko-Token": page.js("return window.rukoView.model.token")}, b"di 36 1") == 405
        assert json.loads(get(sim.http + "/api/state"))["io"]["boardDI"][36] == 0

        code, out = cli(ruko, sim, "startup")
        assert code == 0, out

        # An input switched on the page reads back through the library; its analog slider too.
        for expected in (1, 0, 1):
            page.click('#inputs button[data-name="U_DI_00"]')
            wait_for("U_DI_00 = %d on the page" % expected,
                     lambda: page.io_cell("inputs", "U_DI_00").get_attribute("data-value") == str(expected))
            assert io_value(ruko, sim, "U_DI_00") == expected
        before = page.replies()
        page.js("""const s = document.querySelector('#inputs [data-name="VI1"] input');
                   s.value = '2.5'; s.dispatchEvent(new Event('change'));""")
        assert page.last_reply(before)["status"] == 200
        assert abs(io_value(ruko, sim, "VI1") - 2.5) < 1e-6

        # The trail follows a linear move; the ghost stands at its target while it runs.
        code, out = cli(ruko, sim, "move", "joint", "0", "-0.26", "1.74", "0.43", "1.57", "0")
        assert code == 0, out
        start_tcp = page.wait_state("the arm at rest", lambda s: not s["arm"]["moving"])["tcp"]["position"]
        time.sleep(0.3)
        began_t = page.latest()["t"]
        mover = cli(ruko, sim, "move", "line", "0.33", "0.08", "0.25", "3.1408", "0.0008", "1.5708", background=True)
        ghosts = []
        while mover.poll() is None:
            if page.js("return window.rukoView.ghostVisible"):
                ghosts.append(page.js("return window.rukoView.ghostTcp"))
            time.sleep(0.05)
        assert mover.returncode == 0, mover.stdout.read()
        end_state = page.wait_state("the arm at the line's end", lambda s: not s["arm"]["moving"])
        end_tcp = end_state["tcp"]["position"]
        assert math.dist(end_tcp, [0.33, 0.08, 0.25]) < 1e-3, end_tcp
        trail = [p for p in page.js("return window.rukoView.trail") if p[0] >= began_t]
        assert len(trail) >= 10, "the trail has %d points of the move" % len(trail)
        worst = max(point_to_segment(p[1:], start_tcp, end_tcp)[0] for p in trail)
        reach = max(point_to_segment(p[1:], start_tcp, end_tcp)[1] for p in trail)
        assert worst < 0.002, "the trail left the straight line by %.4f m" % worst
        assert reach > 0.99, "the trail reached %.2f of the line" % reach
        assert ghosts, "no ghost of the target while the line ran"
        assert all(math.dist(g, end_tcp) < 1e-3 for g in ghosts), "the ghost is not at the target: %s" % ghosts[0]
        assert not page.js("return window.rukoView.ghostVisible"), "the ghost stays after the arrival"
        print("trail: %d points, %.2f mm from the line at most" % (len(trail), worst * 1000))

        # A fault raised from the page ends a blocking move with the fault's code; the page names it.
        # The form is filled in first, so that the click is all that happens while the move runs.
        Select(browser.find_element("id", "raise-type")).select_by_value("2101")
        browser.find_element("id", "raise-code").clear()
        browser.find_element("id", "raise-code").send_keys("5")
        browser.find_element("id", "raise-text").send_keys("joint 3 fault")
        far = ["2.9", "-0.26", "1.74", "0.43", "1.57", "2.9"]  # a long move: seconds to raise the fault in
        mover = cli(ruko, sim, "move", "joint", *far, background=True)
        page.wait_state("the move to run", lambda s: s["arm"]["moving"])
        if shots:
            time.sleep(0.3)
            page.shot(shots, "simulator-web-controls.png")
        page.click("#raise")
        mover.wait(10)
        output = mover.stdout.read()
        assert mover.returncode == 7 and "22101" in output, "the move did not end with the fault: %d %s" % (
            mover.returncode, output)
        page.wait_state("the arm to stop", lambda s: not s["arm"]["moving"])
        item = wait_for("the fault in the event list", lambda: browser.find_elements(
            "css selector", '#events li[data-type="2101"]'))[0]
        assert "JointError" in item.text and "joint 3 fault" in item.text and item.get_attribute("data-code") == "5"

        # The jog is refused while a program moves the arm; the emergency stop ends that move and holds the arm.
        mover = cli(ruko, sim, "move", "joint", "-2.9", "-0.26", "1.74", "0.43", "1.57", "-2.9", background=True)
        page.wait_state("the move to run", lambda s: s["arm"]["moving"])
        before = page.replies()
        page.js("window.rukoControl('jog 1 +')")
        reply = page.last_reply(before)
        assert reply["status"] == 409 and "moving under a program" in reply["text"], reply
        page.click("#estop")
        mover.wait(10)
        output = mover.stdout.read()
        assert mover.returncode == 6 and "21300" in output, "the emergency stop did not end the move: %d %s" % (
            mover.returncode, output)
        wait_for("the emergency stop on the page", lambda: page.flag("emergencyStop"))
        assert not page.latest()["arm"]["moving"]
        before = page.replies()
        page.click('button.jog[data-joint="1"][data-sign="+"]')
        reply = page.last_reply(before)
        assert reply["status"] == 409 and "emergency stop" in reply["text"], reply
        code, out = cli(ruko, sim, "move", "joint", "0", "0", "0", "0", "0", "0")
        assert code != 0, "a move ran with the emergency stop pressed"
        page.click("#estop")  # now its release
        wait_for("the release on the page", lambda: not page.flag("emergencyStop"))

        # A jog moves its joint while the button is held, and stops soon after it is let go.
        j1 = page.latest()["joints"][0]
        button = browser.find_element("css selector", 'button.jog[data-joint="1"][data-sign="+"]')
        ActionChains(browser).click_and_hold(button).pause(1.0).release(button).perform()
        time.sleep(0.4)  # the last jog's step runs out
        after = page.wait_state("the jog's end", lambda s: not s["arm"]["moving"], 5)["joints"][0]
        assert 0.1 < after - j1 < 0.4, "J1 jogged from %.3f to %.3f" % (j1, after)
        time.sleep(0.3)
        assert page.latest()["joints"][0] == after, "the jog went on after the button was let go"

        # The reset: the start state again (powered off, joints where they began, inputs off).
        page.click("#reset")
        page.wait_state("the start state", lambda s: not s["arm"]["powered"] and not s["arm"]["started"] and
                        all(abs(j) < 1e-12 for j in s["joints"]) and s["io"]["boardDI"][36] == 0 and
                        s["io"]["boardAI"][1] == 0)
        assert io_value(ruko, sim, "U_DI_00") == 0

        took = check_disconnect_shown(page, sim)
        print("controls: input, slider, trail, fault, emergency stop, jog, reset; disconnect shown in %.2f s" % took)
    finally:
        if browser is not None:
            browser.quit()
        if sim.process.poll() is None:
            sim.stop()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    sim_binary, quickstart, ruko = sys.argv[1], sys.argv[2], sys.argv[3]
    shots = sys.argv[sys.argv.index("--screenshots") + 1] if "--screenshots" in sys.argv else None
    chromium, driver_path = find_browser()
    observe_run(chromium, driver_path, sim_binary, quickstart, shots)
    controls_run(chromium, driver_path, sim_binary, ruko, shots)
    return 0


if __name__ == "__main__":
    sys.exit(main())
