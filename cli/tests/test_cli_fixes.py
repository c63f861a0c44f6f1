"""What the shell prints is what the controller holds: the brake, an output read back, a lost link, the
simulator's flag errors and the units in --help."""

import os
import signal
import socket
import subprocess

import pytest

from ruko_cli import as_json, ruko
from ruko_sim_process import SimProcess


def test_status_names_the_brake_by_what_it_means(sim):
    # The simulator starts powered off: the brake holds the joints until the start-up releases it.
    [before] = as_json(ruko(sim, "--json", "status"))
    assert before["brake_engaged"] is True and "brake_released" not in before
    ruko(sim, "startup")
    [after] = as_json(ruko(sim, "--json", "status"))
    assert after["brake_engaged"] is False


@pytest.mark.parametrize("asked, held", [("7", 1), ("1", 1), ("0", 0), ("0.2", 0)])
def test_io_set_prints_what_the_controller_holds(sim, asked, held):
    [printed] = as_json(ruko(sim, "--json", "io", "set", "U_DO_00", asked))
    [read] = as_json(ruko(sim, "--json", "io", "get", "U_DO_00"))
    assert printed["value"] == held == read["value"]


def test_events_exit_with_the_connection_class_when_the_link_is_lost():
    own = SimProcess()
    try:
        env = dict(os.environ, RUKO_HOST=own.host, RUKO_PORT=str(own.port))
        stream = subprocess.Popen([os.environ["RUKO_CLI"], "events", "--json"], env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        assert stream.stdout.readline()  # connected and streaming
        own.proc.send_signal(signal.SIGKILL)
        own.proc.wait(timeout=10)
        _, err = stream.communicate(timeout=30)
        assert stream.returncode == 3, err
        assert "10004" in err
    finally:
        own.stop()


def run_sim(*flags):
    return subprocess.run([os.environ["RUKO_SIM"], *flags], capture_output=True, text=True, timeout=30)


@pytest.mark.parametrize("flag", ["--bogus", "-x", "--power"])
def test_sim_unknown_flags_say_so(flag):
    done = run_sim(flag)
    assert done.returncode == 2
    assert "unknown flag " + flag in done.stderr
    assert "needs a value" not in done.stderr


def test_sim_busy_http_port_names_the_os_error():
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen(1)
        port = taken.getsockname()[1]
        done = run_sim("--port", "0", "--http", str(port))
    if "no web view" in done.stderr:
        pytest.skip("this build of ruko-sim has no web view")
    assert done.returncode != 0
    assert "Address already in use" in done.stdout + done.stderr


@pytest.mark.parametrize("command, units", [
    (["move", "joint"], ["radians"]),
    (["move", "line"], ["metres", "radians"]),
    (["move", "track"], ["millimetres", "degrees", "metres", "quaternion", "5 mm", "15 degrees", "five points"]),
])
def test_motion_help_states_its_units(sim, command, units):
    text = " ".join(ruko(sim, *command, "--help").stdout.split())
    for unit in units:
        assert unit in text, (command, unit)


HOME = ["0", "-0.2618", "1.7453", "0.4364", "1.5708", "0"]


class Nobody:
    """A controller address where nothing listens."""

    def __init__(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        self.host = "127.0.0.1"
        self.control_port = None


def test_fk_and_ik_compute_for_the_arm_they_would_move():
    nobody = Nobody()
    [offline] = as_json(ruko(nobody, "--json", "fk", *HOME))
    [named] = as_json(ruko(nobody, "--json", "fk", *HOME, "--model", "ruko_m04"))
    assert offline["pose"] == pytest.approx(named["pose"], abs=1e-9)  # ruko-sim's default model
    guessed = ruko(nobody, "--json", "ik", *map(str, offline["pose"]))
    assert "all-zero" in guessed.stderr

    big = SimProcess("--model", "ruko_m10")
    try:
        [connected] = as_json(ruko(big, "--json", "fk", *HOME))
        [m10] = as_json(ruko(big, "--json", "fk", *HOME, "--model", "ruko_m10"))
        assert connected["pose"] == pytest.approx(m10["pose"], abs=1e-6)
        assert connected["pose"][:3] != pytest.approx(offline["pose"][:3], abs=1e-3)
        ruko(big, "startup")
        ruko(big, "move", "joint", *HOME)
        solved = ruko(big, "--json", "ik", *map(str, connected["pose"]))
        assert "all-zero" not in solved.stderr
        [inverse] = as_json(solved)
        assert inverse["joints"] == pytest.approx([float(v) for v in HOME], abs=1e-4)  # the arm's own branch
    finally:
        big.stop()


@pytest.mark.parametrize("joints, says", [
    (["0", "-15", "100", "25", "90", "0"], ["joint 2", "looks like degrees"]),
    (["10"] * 6, ["joint 1 target 10 rad", "outside its range"]),
])
def test_joint_targets_outside_the_range_are_refused_before_sending(sim, joints, says):
    ruko(sim, "startup")
    ruko(sim, "move", "joint", *HOME)
    [before] = as_json(ruko(sim, "--json", "status"))
    refused = ruko(sim, "move", "joint", *joints, check=False)
    assert refused.returncode == 2, refused.stderr
    for text in says:
        assert text in refused.stderr
    assert "nothing was sent" in refused.stderr
    [after] = as_json(ruko(sim, "--json", "status"))
    assert after["joints"] == pytest.approx(before["joints"], abs=1e-9)
    # Unchecked, the target reaches the controller, which gives its own verdict.
    unchecked = ruko(sim, "move", "joint", *joints, "--no-limit-check", check=False)
    assert "nothing was sent" not in unchecked.stderr


def test_a_moves_speed_sets_its_time_and_a_number_in_another_unit_is_refused(sim):
    ruko(sim, "startup")
    ruko(sim, "move", "joint", *HOME)
    target = ["0.4"] + HOME[1:]
    slow = ruko(sim, "--json", "move", "joint", *target, "--speed", "0.1")
    assert as_json(slow)[-1]["arrived"] is True
    [after] = as_json(ruko(sim, "--json", "status"))
    assert after["joints"][0] == pytest.approx(0.4, abs=1e-9)
    for args, says in [
        (["move", "joint", *HOME, "--speed", "30"], "(this looks like deg/s: 30 deg/s is 0.5236 rad/s)"),
        (["move", "line", *map(str, after["pose"]), "--speed", "50"], "(this looks like mm/s: 50 mm/s is 0.05 m/s)"),
        (["move", "joint", *HOME, "--acceleration", "-1"], "must be a positive number, not -1"),
    ]:
        refused = ruko(sim, *args, check=False)
        assert refused.returncode == 2 and says in refused.stderr, refused.stderr
    [still] = as_json(ruko(sim, "--json", "status"))
    assert still["joints"] == pytest.approx(after["joints"], abs=1e-9)
