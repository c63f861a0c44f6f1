"""Ctrl-C and SIGTERM: a motion command stops the arm and exits 130; outside motion the program ends at once."""

import json
import os
import signal
import socket
import subprocess
import time
from types import SimpleNamespace

import pytest

from ruko_cli import ruko
from ruko_sim_process import SimProcess


@pytest.fixture(scope="module")
def slow_sim():
    """A simulator in real time (moves of a radian take seconds), started up."""
    process = SimProcess("--time-scale", "1")
    try:
        ruko(process, "startup")
        yield process
    finally:
        process.stop()


def state(sim):
    """The simulator's own view of the arm: whether it moves and its joint angles."""
    reply = sim.control("state")
    fields = dict(word.split("=", 1) for word in reply.split()[1:])
    return fields["moving"] == "1", [float(v) for v in fields["joints"].split(",")]


def start(sim, *args):
    """The ruko program started against `sim` (anything with a host and port), its output captured."""
    env = dict(os.environ, RUKO_HOST=sim.host, RUKO_PORT=str(sim.port))
    # A ThreadSanitizer build otherwise pauses a second at exit, which is not the program's own time.
    env["TSAN_OPTIONS"] = ":".join(filter(None, [env.get("TSAN_OPTIONS"), "atexit_sleep_ms=0"]))
    return subprocess.Popen([os.environ["RUKO_CLI"], *args], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def wait_until_moving(sim, program):
    deadline = time.monotonic() + 20  # the login may take its time on a loaded machine
    while not state(sim)[0]:
        assert program.poll() is None, program.communicate()
        assert time.monotonic() < deadline, "the arm never set off"
        time.sleep(0.02)


@pytest.mark.parametrize("sent, json_flag", [(signal.SIGINT, []), (signal.SIGTERM, ["--json"])])
def test_a_signal_during_a_joint_move_stops_the_arm_and_exits_130(slow_sim, sent, json_flag):
    _, joints = state(slow_sim)
    target = [-1.5 if joints[0] > 0 else 1.5, 0, 1.5 if joints[2] < 0.75 else 0, 0, 1.5, 0]
    program = start(slow_sim, *json_flag, "move", "joint", *map(str, target))
    wait_until_moving(slow_sim, program)
    time.sleep(1.0)
    signalled = time.monotonic()
    program.send_signal(sent)
    out, err = program.communicate(timeout=30)
    took = time.monotonic() - signalled

    assert program.returncode == 130, err
    assert took < 0.5
    assert "interrupted: the arm was stopped" in err
    if json_flag:
        assert json.loads(out) == {"interrupted": "joint move", "stopped": True}
    moving, first = state(slow_sim)
    time.sleep(0.2)
    _, second = state(slow_sim)
    assert not moving
    assert first == pytest.approx(second, abs=1e-9)
    assert first != pytest.approx(target, abs=1e-3)  # stopped on the way, not arrived


def test_ctrl_c_outside_motion_ends_the_program_at_once(slow_sim):
    # A controller that accepts the connection and never answers: the login waits for its reply.
    with socket.socket() as silent:
        silent.bind(("127.0.0.1", 0))
        silent.listen(1)
        program = start(SimpleNamespace(host="127.0.0.1", port=silent.getsockname()[1]), "status")
        connection, _ = silent.accept()
        with connection:
            time.sleep(0.3)
            signalled = time.monotonic()
            program.send_signal(signal.SIGINT)
            program.communicate(timeout=30)
            assert program.returncode == 130
            assert time.monotonic() - signalled < 0.5
