"""The package against ruko-sim: the context manager, blocking moves without the GIL, callbacks, I/O."""

import logging
import subprocess
import sys
import threading
import time

import pytest

import ruko

HOME = [0.0, -0.2618, 1.7453, 0.4364, 1.5708, 0.0]
ASIDE = [0.6, -0.2618, 1.7453, 0.4364, 1.5708, 0.0]


def wait_for(predicate, seconds=5.0):
    deadline = time.monotonic() + seconds
    while not predicate() and time.monotonic() < deadline:
        time.sleep(0.01)
    return predicate()


@pytest.fixture
def robot(sim):
    with ruko.connect(sim.host, sim.port, "user", "password") as robot:
        robot.startup()
        yield robot


def test_context_manager_logs_in_and_always_logs_out(sim):
    with pytest.raises(RuntimeError):
        with ruko.connect(sim.host, sim.port, "user", "password") as robot:
            assert robot.connected
            raise RuntimeError("leave the block")
    assert not robot.connected


def test_unreachable_controller_raises_robot_error():
    with pytest.raises(ruko.RobotError) as raised:
        ruko.connect("127.0.0.1", 1, "user", "password")
    assert raised.value.code == ruko.ErrCode_ConnectSocketFailed


def test_blocking_move_lets_other_python_threads_run(robot):
    robot.move_joint(HOME)
    moving = threading.Event()
    done = threading.Event()
    reads_during_move = []

    def reader():
        while not done.is_set():
            joints = robot.joints
            if moving.is_set():
                reads_during_move.append(joints)

    thread = threading.Thread(target=reader)
    thread.start()
    moving.set()
    robot.move_joint(ASIDE, blocking=True)
    moving.clear()
    done.set()
    thread.join()
    # While the move blocked in the library, the other thread kept calling it from Python.
    assert len(reads_during_move) >= 2
    assert robot.joints == pytest.approx(ASIDE, abs=1e-3)


def test_line_move_reaches_the_pose(robot):
    robot.move_joint(HOME)
    target = robot.fk(ASIDE)
    robot.move_line(target)
    assert robot.pose == pytest.approx(target, abs=1e-3)


def test_callbacks_deliver_pushes_and_events(robot):
    statuses, waypoints, speeds, events = [], [], [], []
    robot.on_joint_status(statuses.append)
    robot.on_waypoint(waypoints.append)
    robot.on_end_speed(speeds.append)
    robot.on_event(events.append)
    try:
        robot.move_joint(HOME, blocking=False)
        assert wait_for(lambda: statuses and waypoints and speeds)
        assert wait_for(lambda: any(e.eventType == ruko.RobotEvent_atTrackTargetPos for e in events))
    finally:
        for register in (robot.on_joint_status, robot.on_waypoint, robot.on_end_speed, robot.on_event):
            register(None)
    assert len(statuses[0]) == 6 and isinstance(statuses[0][0], ruko.JointStatus)
    assert isinstance(waypoints[0], ruko.wayPoint_S) and len(waypoints[0].jointpos) == 6
    assert isinstance(speeds[0], float)
    settled = len(statuses)
    time.sleep(0.1)
    assert len(statuses) == settled  # detached: nothing more arrives


def test_exception_in_a_callback_is_logged_and_the_pushes_go_on(robot, caplog):
    calls = []

    def broken(statuses):
        calls.append(statuses)
        raise ValueError("broken callback")

    with caplog.at_level(logging.ERROR, logger="ruko"):
        robot.on_joint_status(broken)
        try:
            assert wait_for(lambda: len(calls) >= 3)
        finally:
            robot.on_joint_status(None)
    records = [r for r in caplog.records if r.name == "ruko"]
    assert records and "joint status" in records[0].getMessage()
    assert records[0].exc_info[0] is ValueError
    assert robot.joints  # the connection still answers


def test_io_by_name(robot):
    robot.io["U_DO_00"] = 1
    assert robot.io["U_DO_00"] == 1.0
    robot.io["U_DO_00"] = 0
    assert robot.io["U_DO_00"] == 0.0
    assert "SI00" in robot.io and "T_DI/O_00" in robot.io
    assert robot.io.items()["U_DO_00"] == 0.0
    with pytest.raises(KeyError):
        robot.io["SI00"] = 1  # an input
    with pytest.raises(KeyError):
        robot.io["NO_SUCH_PIN"]


def test_error_code_from_the_library_raises_robot_error(robot):
    with pytest.raises(ruko.RobotError) as raised:
        robot.io["VO0"] = float("nan")
    assert raised.value.code == ruko.ErrCode_ParamError
    assert raised.value.description == "Parameter error."


def test_low_level_outputs_come_back_as_tuples(robot):
    code, joints = robot.service.robotServiceGetJointAngleInfo()
    assert code == 0 and len(joints.jointPos) == 6
    code, statuses = robot.service.robotServiceGetRobotJointStatus()
    assert code == 0 and len(statuses) == 6
    code, version = robot.service.robotServiceGetServerVersionInfo()
    assert code == 0 and isinstance(version, str) and version
    assert robot.service.robotServiceGetConnectStatus() is True


def test_dropping_a_facade_while_its_callbacks_run_does_not_hang(sim):
    for _ in range(3):
        service = ruko.ServiceInterface()
        assert service.robotServiceLogin(sim.host, sim.port, "user", "password")[0] == 0
        seen = []
        service.robotServiceRegisterRealTimeJointStatusCallback(lambda statuses: seen.append(len(statuses)))
        service.robotServiceRegisterRobotEventInfoCallback(lambda event: seen.append(event))
        assert wait_for(lambda: len(seen) >= 2)
        del service  # joins the library's threads while they may wait for the GIL


def test_log_callback_receives_library_lines():
    lines = []
    service = ruko.ServiceInterface()
    service.robotServiceRegisterLogPrintCallback(lambda level, text: lines.append((level, text)))
    try:
        ruko.robotServiceRobotFk([0.0] * 5)  # refused with one error line
    finally:
        service.robotServiceRegisterLogPrintCallback(None)
    assert any(level == ruko.LL_ERROR for level, _ in lines)


def test_interpreter_exits_cleanly_with_a_facade_still_logged_in_and_called_back(sim):
    script = (
        "import time, ruko\n"
        "service = ruko.ServiceInterface()\n"
        "assert service.robotServiceLogin(%r, %d, 'user', 'password')[0] == 0\n"
        "seen = []\n"
        "service.robotServiceRegisterRealTimeJointStatusCallback(seen.append)\n"
        "service.robotServiceRegisterRobotEventInfoCallback(seen.append)\n"
        "service.robotServiceRegisterLogPrintCallback(lambda level, text: seen.append(text))\n"
        "while len(seen) < 3: time.sleep(0.01)\n"
        "print('leaving')\n" % (sim.host, sim.port))
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert "leaving" in done.stdout
