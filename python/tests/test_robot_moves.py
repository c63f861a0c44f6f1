"""The Pythonic Robot against ruko-sim: interruption and time-outs of blocking calls, joint limits checked before
sending, and the cell-program calls (speeds, relative, arc and path moves, tools, payload, inputs, recovery)."""

import math
import os
import signal
import sys
import threading
import time

import numpy
import pytest

import ruko

HOME = [0.0, -0.2618, 1.7453, 0.4364, 1.5708, 0.0]
# The simulator runs at --time-scale 0.2: 1.5 rad at 0.05 rad/s is 30 s of arm time, 6 s of ours.
FAR = [1.5, -0.2618, 1.7453, 0.4364, 1.5708, 0.0]
MID = [0.75, -0.2618, 1.7453, 0.4364, 1.5708, 0.0]
SLOW = 0.05


class Recording:
    """A ServiceInterface that notes the name of every method called through it."""

    def __init__(self, service):
        self._service = service
        self.calls = []

    def __getattr__(self, name):
        attr = getattr(self._service, name)
        if not callable(attr):
            return attr

        def call(*args, **kwargs):
            self.calls.append(name)
            return attr(*args, **kwargs)
        return call


@pytest.fixture
def robot(sim):
    with ruko.connect(sim.host, sim.port, "user", "password") as robot:
        robot.startup()
        robot.tool = None
        robot.move_joint(HOME)
        yield robot


def stands_still(robot):
    first = robot.joints
    time.sleep(0.2)
    return robot.joints == pytest.approx(first, abs=1e-9)


# ---- interruption and time-outs ------------------------------------------------------------------------
class Raised(Exception):
    pass


def raise_from_handler(signum, frame):
    raise Raised("signal %d" % signum)


@pytest.mark.parametrize("signum, handler, expected", [
    (signal.SIGINT, signal.default_int_handler, KeyboardInterrupt),
    (signal.SIGALRM, raise_from_handler, Raised),
])
def test_a_signal_during_a_blocking_move_ends_it_at_once_and_stops_the_arm(robot, signum, handler, expected):
    sent = []

    def send_signal():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signum)

    previous = signal.signal(signum, handler)
    timer = threading.Timer(1.0, send_signal)
    try:
        timer.start()
        with pytest.raises(expected) as interruption:
            robot.move_joint(FAR, speed=SLOW)
        raised = time.monotonic()
    finally:
        timer.cancel()
        signal.signal(signum, previous)
    assert raised - sent[0] < 0.5
    if sys.version_info >= (3, 11):  # the traceback says what became of the arm
        assert "ruko: joint move interrupted; the arm was stopped" in interruption.value.__notes__
    assert stands_still(robot)
    assert robot.joints[0] < 1.0  # stopped well before the target
    assert not robot.is_moving


# A path at the default 0.03 m/s takes seconds.
@pytest.mark.parametrize("move, timeout", [
    (lambda robot, timeout: robot.move_joint(FAR, speed=SLOW, timeout=timeout), 1.0),
    (lambda robot, timeout: robot.move_path([robot.fk(MID), robot.fk(FAR)], timeout=timeout), 0.15),
])
def test_timeout_stops_the_move_and_raises_timeout_error(robot, move, timeout):
    started = time.monotonic()
    with pytest.raises(ruko.TimeoutError) as raised:
        move(robot, timeout)
    assert timeout <= time.monotonic() - started < timeout + 0.5
    assert isinstance(raised.value, ruko.RobotError)
    assert "did not end within %g s; the arm was stopped" % timeout in str(raised.value)
    assert stands_still(robot)
    assert robot.joints[0] < 1.4  # short of the target
    robot.move_joint(HOME)  # the arm takes the next move


def test_a_move_that_ends_in_time_returns_normally(robot):
    robot.move_joint(FAR, speed=1.0, timeout=30)
    assert robot.joints == pytest.approx(FAR, abs=1e-3)


@pytest.mark.parametrize("timeout", [0, -1, float("nan"), float("inf")])
def test_bad_timeouts_are_refused_before_sending(robot, timeout):
    with pytest.raises(ValueError, match="timeout"):
        robot.move_joint(FAR, timeout=timeout)
    assert robot.joints == pytest.approx(HOME, abs=1e-6)


def test_start_up_timeout_returns_at_once(sim):
    with ruko.connect(sim.host, sim.port) as robot:
        robot.shutdown()
        with pytest.raises(ruko.TimeoutError, match="start-up did not end within 0.001 s"):
            robot.startup(timeout=0.001)
        time.sleep(0.5)  # the start-up itself goes on
        robot.startup()


# ---- limits before sending -----------------------------------------------------------------------------
@pytest.mark.parametrize("joints, says", [
    ([0, -15, 100, 25, 90, 0], ["joint 2 target -15 rad", "looks like degrees", "-0.2618 rad"]),
    ([10.0] * 6, ["joint 1 target 10 rad", "outside its range"]),
    ([0, 0, 0, 0, 0, float("nan")], ["must be finite"]),
])
def test_joint_targets_outside_the_range_are_refused_with_nothing_sent(sim, joints, says):
    recording = Recording(ruko.ServiceInterface())
    robot = ruko.Robot(recording).login(sim.host, sim.port)
    try:
        robot.startup()
        robot.move_joint(HOME)
        recording.calls.clear()
        with pytest.raises(ValueError) as raised:
            robot.move_joint(joints)
        assert recording.calls == []  # nothing sent, nothing even asked
        for text in says:
            assert text in str(raised.value)
        if isinstance(raised.value, ruko.LimitError):
            assert raised.value.code == ruko.ErrCode_ParamError
            assert raised.value.joint in (1, 2) and raised.value.value == joints[raised.value.joint - 1]
            assert "nothing was sent" in str(raised.value)
    finally:
        robot.logout()


def test_check_limits_false_leaves_the_verdict_to_the_controller(robot):
    with pytest.raises(ruko.RobotError) as raised:
        robot.move_joint([10.0] * 6, check_limits=False)
    assert not isinstance(raised.value, ruko.LimitError)
    robot.check_limits = False
    with pytest.raises(ruko.RobotError) as raised:
        robot.move_joint([10.0] * 6)
    assert not isinstance(raised.value, ruko.LimitError)
    assert robot.joints == pytest.approx(HOME, abs=1e-6)


def test_joint_range_is_the_one_the_login_installed(robot):
    code, installed = robot.service.robotServiceGetJointRangeOfMotion()
    assert code == 0
    if installed.enable:
        assert robot.joint_range == [(r.minValue, r.maxValue) for r in installed.rangeValues]
    assert all(low < 0 < high for low, high in robot.joint_range)


# ---- the cell-program calls ----------------------------------------------------------------------------
@pytest.mark.parametrize("convert", [list, tuple, numpy.array])
def test_moves_take_lists_tuples_and_numpy_arrays_and_return_lists(robot, convert):
    robot.move_joint(convert(FAR), speed=2.0, acceleration=5.0)
    assert isinstance(robot.joints, list) and robot.joints == pytest.approx(FAR, abs=1e-3)
    target = robot.fk(HOME)
    robot.move_line(convert(target), speed=0.5)
    assert isinstance(robot.pose, list) and robot.pose == pytest.approx(target, abs=1e-3)


def test_speed_sets_how_long_a_joint_move_takes(robot):
    durations = []
    for speed in (0.25, 1.0):
        robot.move_joint(HOME)
        started = time.monotonic()
        robot.move_joint(FAR, speed=speed, acceleration=10.0)
        durations.append(time.monotonic() - started)
    # Four times slower in arm time; the round trips around the move blur that on a loaded machine.
    assert durations[0] > 2 * durations[1]


@pytest.mark.parametrize("call, message", [
    (lambda r: r.move_joint(HOME[:5]), "joints must be 6 numbers"),
    (lambda r: r.move_joint("home"), "joints must be 6 numbers"),
    (lambda r: r.move_joint(HOME, speed=-1), "speed must be a positive"),
    (lambda r: r.move_joint(HOME, speed=30), r"speed 30 rad/s is above the most the arm takes, 8.72682 rad/s "
                                             r"\(this looks like degrees per second: 30 deg/s is 0.5236 rad/s\)"),
    (lambda r: r.move_joint(HOME, acceleration=1e6), r"acceleration 1e\+06 rad/s\^2 is above the most the arm "
                                                     r"takes, 167.552 rad/s\^2$"),
    (lambda r: r.move_line(r.pose, speed=50), r"\(this looks like millimetres per second: 50 mm/s is 0.05 m/s\)"),
    (lambda r: r.move_path([r.pose, r.pose], acceleration=500), "acceleration 500 m/s\\^2 is above"),
    (lambda r: r.move_line([0.3, 0, 0.3], speed=0.1), "pose must be 6 numbers"),
    (lambda r: r.move_relative([0, 0]), "offset must be 3 or 6 numbers"),
    (lambda r: r.move_relative([0, 0, 0.01], frame="world"), 'frame must be "base", "tool" or a user frame'),
    (lambda r: r.move_relative([0, 0, 0.01], frame=[0, 0, 0]), "frame"),
    (lambda r: r.payload(-1.0), "mass must be"),
    (lambda r: setattr(r, "collision_class", 32), "collision class must be 0 to 31"),
])
def test_wrong_arguments_say_which_with_the_pythonic_names(robot, call, message):
    with pytest.raises(ValueError, match=message):
        call(robot)


def test_non_blocking_move_returns_at_once_and_is_moving(robot):
    robot.move_joint(FAR, speed=0.5, blocking=False)
    assert robot.is_moving
    assert robot.state == ruko.RobotRunning
    robot.stop()
    assert stands_still(robot) and not robot.is_moving


@pytest.mark.parametrize("frame, offset, moved", [
    ("base", [0.0, 0.0, 0.05], [0.0, 0.0, 0.05]),
    ("base", [0.02, -0.03, 0.0], [0.02, -0.03, 0.0]),
    # At HOME the flange's z axis points down: +z of the tool is -z of the base.
    ("tool", [0.0, 0.0, 0.04], [0.0, 0.0, -0.04]),
    # A user frame turned 90 degrees about the base z axis (and placed elsewhere): its x is the base's y.
    ([0.3, -0.2, 0.1, 0.0, 0.0, math.pi / 2], [0.03, 0.0, 0.0], [0.0, 0.03, 0.0]),
])
def test_relative_moves_follow_the_frame(robot, frame, offset, moved):
    before = robot.pose
    robot.move_relative(offset, frame=frame, speed=0.2)
    after = robot.pose
    assert [a - b for a, b in zip(after[:3], before[:3])] == pytest.approx(moved, abs=1e-4)
    assert after[3:] == pytest.approx(before[3:], abs=1e-4)


def test_arc_and_path_moves_end_at_their_last_pose_and_leave_the_global_profile(robot):
    service = robot.service
    profile = (service.robotServiceGetGlobalMoveEndMaxLineVelc(), service.robotServiceGetGlobalBlendRadius())
    start = robot.pose
    via = [start[0] + 0.05, start[1] + 0.05] + start[2:]
    to = [start[0], start[1] + 0.1] + start[2:]
    robot.move_arc(via, to, speed=0.2)
    assert robot.pose == pytest.approx(to, abs=1e-3)
    robot.move_path([via, start], blend=0.01, speed=0.2)
    assert robot.pose == pytest.approx(start, abs=1e-3)
    assert (service.robotServiceGetGlobalMoveEndMaxLineVelc(), service.robotServiceGetGlobalBlendRadius()) == profile


def test_tool_moves_the_tool_centre_point_to_the_pose(robot):
    flange = robot.pose
    robot.tool = ruko.Tool([0.0, 0.0, 0.1])
    tcp = robot.pose
    assert tcp[2] == pytest.approx(flange[2] - 0.1, abs=1e-6)  # the flange points down at HOME
    target = [tcp[0] + 0.02, tcp[1], tcp[2]] + tcp[3:]
    robot.move_line(target, speed=0.2)
    assert robot.pose == pytest.approx(target, abs=1e-4)
    assert robot.flange_pose[2] == pytest.approx(target[2] + 0.1, abs=1e-4)
    code, desc = robot.service.robotServiceGetToolKinematicsParam()
    assert code == 0 and desc.toolInEndPosition.z == pytest.approx(0.1)
    robot.tool = None
    assert robot.pose == pytest.approx(robot.flange_pose)


def test_payload_and_collision_class_reach_the_controller(robot):
    robot.payload(2.5, (0.0, 0.01, 0.05))
    code, dynamics = robot.service.robotServiceGetToolDynamicsParam()
    assert code == 0 and dynamics.payload == pytest.approx(2.5) and dynamics.positionZ == pytest.approx(0.05)
    robot.collision_class = 8
    assert robot.collision_class == 8
    robot.collision_class = 6


def test_wait_for_input_returns_when_the_sensor_switches(robot, sim):
    assert sim.control("di 36 0").startswith("ok")  # address 36 is U_DI_00
    name = "U_DI_00"
    threading.Timer(0.3, lambda: sim.control("di 36 1")).start()
    started = time.monotonic()
    assert robot.wait_for_input(name, 1, timeout=5) == 1.0
    assert 0.2 < time.monotonic() - started < 3
    with pytest.raises(ruko.TimeoutError, match="U_DI_00 did not become 0 within 0.2 s"):
        robot.wait_for_input(name, 0, timeout=0.2)
    sim.control("di 36 0")


def test_recover_after_a_collision_lets_the_arm_move_again(robot, sim):
    assert sim.control("event %d 0 collision" % int(ruko.RobotEvent_collision)).startswith("ok")
    robot.recover()
    robot.move_joint(FAR, speed=2.0)
    assert robot.joints == pytest.approx(FAR, abs=1e-3)


def test_reconnect_logs_in_again_with_the_callbacks(robot):
    events = []
    robot.on_event(events.append)
    robot.tool = ruko.Tool([0, 0, 0.05])
    robot.reconnect()
    assert robot.connected and robot.tool == ruko.Tool([0, 0, 0.05])
    robot.move_joint(FAR, speed=2.0, blocking=False)
    deadline = time.monotonic() + 10
    while not events and time.monotonic() < deadline:
        time.sleep(0.02)
    robot.on_event(None)
    assert events


def test_deg_helper_and_docstrings():
    assert ruko.deg(180, -90) == pytest.approx([math.pi, -math.pi / 2])
    for name in ("move_joint", "move_line", "move_arc", "move_path", "move_relative", "run_track_file",
                 "wait_for_input", "recover", "reconnect", "payload", "startup", "shutdown"):
        doc = getattr(ruko.Robot, name).__doc__
        assert doc and len(doc) > 60, name
    assert "0.436 rad/s" in ruko.Robot.move_joint.__doc__ and "0.03 m/s" in ruko.Robot.move_line.__doc__


# ---- track files ---------------------------------------------------------------------------------------
def write_track(path, robot, steps):
    """Tool positions along an arc through the flange's current position, `steps` (metres) apart about."""
    x, y, z, rx, ry, rz = robot.pose
    lines = []
    for i, step in enumerate(steps):
        a = step * i / 0.03
        lines.append("%.9f %.9f %.9f %.12f %.12f %.12f\n" % (
            1000 * (x + 0.03 * (math.cos(a) - 1)), 1000 * (y + 0.03 * math.sin(a)), 1000 * (z + 0.0005 * i),
            math.degrees(rx), math.degrees(ry), math.degrees(rz)))
    path.write_text("".join(lines))
    return path


def test_run_track_file_reports_progress_and_ends_at_the_last_point(robot, tmp_path):
    start = robot.pose[:3]
    track = write_track(tmp_path / "dense.txt", robot, [0.004] * 12)
    reached, own = [], []
    robot.on_movep_progress(own.append)
    assert robot.run_track_file(str(track), progress=lambda index, total: reached.append((index, total))) == 12
    assert reached and reached[-1] == (11, 12)
    assert not own  # the progress callback stood in for the application's during the run...
    robot.run_track_file(str(track))
    robot.on_movep_progress(None)
    assert own  # ...and the application's is back afterwards
    assert [index for index, _ in reached] == sorted(index for index, _ in reached)
    last = [float(v) / 1000 for v in track.read_text().splitlines()[-1].split()[:3]]
    # The run smooths the joints, so the arm ends near the last point rather than on it.
    assert math.dist(robot.pose[:3], last) < math.dist(start, last) / 2


@pytest.mark.parametrize("steps, says", [
    ([0.05] * 5, "the jump filter (a step over 5 mm or 15 degrees) held back lines 2-5"),
    ([0.004] * 3, "segments of fewer than five points would be skipped: lines 1-3"),
])
def test_a_track_the_preparation_changed_is_refused_unless_accepted(robot, tmp_path, steps, says):
    track = write_track(tmp_path / "track.txt", robot, steps)
    before = robot.joints
    with pytest.raises(ruko.RobotError) as raised:
        robot.run_track_file(str(track))
    assert says in str(raised.value) and "nothing was moved" in str(raised.value)
    assert robot.joints == pytest.approx(before, abs=1e-9)
    robot.run_track_file(str(track), accept_filtered=True)


def test_run_track_file_times_out_and_stops(robot, tmp_path):
    track = write_track(tmp_path / "long.txt", robot, [0.004] * 40)
    with pytest.raises(ruko.TimeoutError):
        robot.run_track_file(str(track), timeout=0.2)
    assert stands_still(robot)
