"""The library's lines on Python's logging, and errors that carry their reason."""

import logging
import os
import subprocess
import sys

import pytest

import ruko
from ruko import _logging
from ruko_sim_process import SimProcess

HOME = [0.1, -0.3, 1.6, 0.3, 1.5, 0.2]
OUTSIDE = [0.1, -0.3, 4.0, 0.3, 1.5, 0.2]  # joint 3 beyond its range


def run_python(code):
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60,
                          env=dict(os.environ))


def test_importing_prints_nothing():
    done = run_python("import ruko; ruko.ServiceInterface()")
    assert (done.returncode, done.stdout, done.stderr) == (0, "", "")


def test_levels_are_mapped(caplog):
    caplog.set_level(logging.DEBUG, logger="ruko")
    for level in (ruko.LL_DEBUG, ruko.LL_INFO, ruko.LL_WARN, ruko.LL_ERROR, ruko.LL_FATAL):
        _logging._emit(level, "line %d" % int(level))
    assert [(r.levelno, r.getMessage()) for r in caplog.records] == [
        (logging.DEBUG, "line 1"), (logging.INFO, "line 0"), (logging.WARNING, "line 2"),
        (logging.ERROR, "line 3"), (logging.CRITICAL, "line 4")]


def test_a_session_logs_on_the_ruko_logger_and_prints_nothing(sim, caplog, capfd):
    caplog.set_level(logging.DEBUG, logger="ruko")
    with ruko.connect(sim.host, sim.port) as robot:
        robot.startup()
        robot.move_joint(HOME)
        robot.stop()
        robot.io["U_DO_00"] = 1
        assert robot.io["U_DO_00"] == 1
    out, err = capfd.readouterr()
    assert (out, err) == ("", "")
    seen = {(r.name, r.levelno, r.getMessage()) for r in caplog.records}
    assert ("ruko", logging.INFO, "sdk log: login  success.") in seen
    assert ("ruko", logging.DEBUG, "rootServiceRobotMoveControl called.cmd:0") in seen
    assert ("ruko", logging.DEBUG, "robotServiceSetBoardIOStatus type : 5 name : U_DO_00 value : 1") in seen


def test_an_unconfigured_session_that_goes_well_prints_nothing(sim):
    # The Robot's own read of the joint limits at login makes the library note, as a warning, that the limits
    # became the inverse kinematics' range: the user did not ask for that read, so the note is not shown.
    script = (
        "import ruko\n"
        "with ruko.connect(%r, %d) as robot:\n"
        "    robot.startup()\n"
        "    robot.move_joint(%r)\n"
    ) % (sim.host, sim.port, HOME)
    done = run_python(script)
    assert (done.returncode, done.stdout, done.stderr) == (0, "", "")


def test_unconfigured_logging_shows_errors_only_on_stderr(sim):
    script = (
        "import ruko\n"
        "robot = ruko.Robot()\n"
        "robot.login(%r, %d)\n"
        "robot.startup()\n"
        "robot.move_joint(%r)\n"
        "print('own line')\n"
        "robot.logout()\n"
        "robot.service.robotServiceSetBoardIOStatus(ruko.RobotBoardUserDO, 'U_DO_00', 1)\n"
    ) % (sim.host, sim.port, HOME)
    done = run_python(script)
    assert done.returncode == 0, done.stderr
    assert done.stdout == "own line\n"
    # The request after logout fails: its ERROR line reaches logging's last-resort handler, INFO lines do not.
    assert "sdk log:" in done.stderr and "login  success" not in done.stderr


def test_a_failed_call_says_why_in_its_exception_alone(sim, caplog):
    # A target outside the joint range, which the controller refuses: the library's lines about the refusal only
    # repeat what the exception says, so they go to DEBUG, for the blocking move (run on a worker thread) and the
    # non-blocking one alike; nothing reaches an unconfigured program's terminal but what it prints.
    script = (
        "import ruko\n"
        "with ruko.connect(%r, %d) as robot:\n"
        "    for blocking in (True, False):\n"
        "        try:\n"
        "            robot.move_joint(%r, blocking=blocking, check_limits=False)\n"
        "        except ruko.RobotError as error:\n"
        "            print(error.code)\n"
    ) % (sim.host, sim.port, OUTSIDE)
    done = run_python(script)
    assert (done.returncode, done.stdout, done.stderr) == (0, "10023\n10023\n", "")
    caplog.set_level(logging.DEBUG, logger="ruko")
    with ruko.connect(sim.host, sim.port) as robot:
        with pytest.raises(ruko.RobotError):
            robot.move_joint(OUTSIDE, check_limits=False)
    refusal = [r for r in caplog.records if "robotMoveInterface return false" in r.getMessage()]
    assert refusal and all(r.levelno == logging.DEBUG for r in refusal)
    assert ("ruko", logging.INFO, "sdk log: login  success.") in {
        (r.name, r.levelno, r.getMessage()) for r in caplog.records}


def test_a_user_callback_takes_the_lines_and_log_to_logging_brings_them_back(sim, caplog):
    caplog.set_level(logging.DEBUG, logger="ruko")
    lines = []
    ruko.setLogCallback(lambda level, text: lines.append((int(level), text)))
    try:
        robot = ruko.connect(sim.host, sim.port)
        robot.logout()
    finally:
        ruko.log_to_logging()
    assert (int(ruko.LL_INFO), "sdk log: login  success.") in lines
    assert not [r for r in caplog.records if "login  success" in r.getMessage()]


def test_a_refused_login_says_so():
    refusing = SimProcess("--user", "operator", "--password", "secret")
    try:
        with pytest.raises(ruko.LoginRefused) as refused:
            ruko.connect(refusing.host, refusing.port, "operator", "wrong")
        assert refused.value.code == 10001
        assert "login refused: user name or password" in str(refused.value)
        ruko.connect(refusing.host, refusing.port, "operator", "secret").logout()
    finally:
        refusing.stop()


def test_a_host_name_resolves_and_an_unknown_one_says_so(sim):
    ruko.connect("localhost", sim.port).logout()
    with pytest.raises(ruko.RobotError) as unknown:
        ruko.connect("no-such-host.invalid", sim.port)
    assert unknown.value.code == 10002
    assert "cannot resolve host no-such-host.invalid" in str(unknown.value)


def test_robot_error_names_the_event_and_gives_its_text():
    event = ruko.RobotEventInfo()
    event.eventType = ruko.RobotEventJointOverCurrent
    event.eventContent = "overcurrent"
    error = ruko.RobotError(22102, "joint move", event=event)
    assert (error.event_name, error.event_content) == ("RobotEventJointOverCurrent", "overcurrent")
    assert str(error) == ("joint move: error 22102: move ended by hardware event 2102 (RobotEventJointOverCurrent): "
                          "overcurrent")
    assert str(ruko.RobotError(21300)) .startswith("error 21300: move ended by a stop")
    assert ruko.describeError(10023, "not logged in") == "the controller refused the request: not logged in"


def test_lines_logged_while_the_interpreter_exits_are_dropped(sim):
    # Pushes run Python callbacks and the receive thread logs while the interpreter goes away.
    script = (
        "import ruko, threading\n"
        "robot = ruko.connect(%r, %d)\n"
        "robot.on_joint_status(lambda s: None)\n"
        "def spam():\n"
        "    while True:\n"
        "        ruko.ServiceInterface.robotServiceRobotFk([0.0] * 5)\n"
        "threading.Thread(target=spam, daemon=True).start()\n"
        "print('bye')\n"
    ) % (sim.host, sim.port)
    for _ in range(3):
        done = run_python(script)
        assert (done.returncode, done.stdout) == (0, "bye\n"), done.stderr
