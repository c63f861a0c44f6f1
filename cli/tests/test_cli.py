"""The `ruko` program against ruko-sim: every subcommand once, --json parsed back, exit statuses."""

import json
import os
import signal
import subprocess
import time

import pytest

HOME = ["0", "-0.2618", "1.7453", "0.4364", "1.5708", "0"]


def ruko(sim, *args, check=True):
    env = dict(os.environ, RUKO_HOST=sim.host, RUKO_PORT=str(sim.port))
    done = subprocess.run([os.environ["RUKO_CLI"], *args], env=env, capture_output=True, text=True, timeout=60)
    if check:
        assert done.returncode == 0, done.stderr
    return done


def as_json(done):
    return [json.loads(line) for line in done.stdout.splitlines()]


def test_session_from_the_shell(sim):
    [started] = as_json(ruko(sim, "--json", "startup"))
    assert started["working"] is True

    [moved] = as_json(ruko(sim, "move", "joint", *HOME, "--json"))
    assert moved["joints"] == pytest.approx([float(v) for v in HOME])
    [status] = as_json(ruko(sim, "status", "--json"))
    assert status["joints"] == pytest.approx(moved["joints"], abs=1e-4)
    assert len(status["pose"]) == 6 and status["state"] == "stopped"

    target = status["pose"][:]
    target[1] += 0.05
    [line] = as_json(ruko(sim, "--json", "move", "line", *map(str, target)))
    [status] = as_json(ruko(sim, "--json", "status"))
    assert status["pose"] == pytest.approx(target, abs=1e-3)
    assert status["joints"] == pytest.approx(line["joints"], abs=1e-4)

    for command in ("pause", "continue", "stop"):
        assert as_json(ruko(sim, "--json", command)) == [{"done": command}]
    assert "shutdown" in ruko(sim, "shutdown").stdout


def test_io_list_get_and_set(sim):
    [listed] = as_json(ruko(sim, "--json", "io", "list"))
    names = {entry["name"] for entry in listed["io"]}
    assert {"SI00", "U_DO_00", "VO0", "T_DI/O_00", "T_AI_00"} <= names
    assert as_json(ruko(sim, "--json", "io", "set", "U_DO_01", "1"))[0]["value"] == 1
    assert as_json(ruko(sim, "--json", "io", "get", "U_DO_01"))[0]["value"] == 1
    table = ruko(sim, "io", "list").stdout.splitlines()
    assert table[0].split() == ["NAME", "TYPE", "ADDR", "VALUE"]
    refused = ruko(sim, "io", "set", "SI00", "1", check=False)  # an input
    assert refused.returncode == 2 and "10002" in refused.stderr


def test_events_stream_pushes_and_stops_on_count_or_ctrl_c(sim):
    lines = as_json(ruko(sim, "--json", "events", "--count", "5"))
    assert len(lines) == 5
    assert {"joint_status", "waypoint", "end_speed"} & {line["kind"] for line in lines}

    env = dict(os.environ, RUKO_HOST=sim.host, RUKO_PORT=str(sim.port))
    stream = subprocess.Popen([os.environ["RUKO_CLI"], "events", "--json"], env=env, stdout=subprocess.PIPE,
                              text=True)
    first = stream.stdout.readline()
    assert json.loads(first)["kind"]
    stream.send_signal(signal.SIGINT)
    stream.communicate(timeout=30)
    assert stream.returncode == 0


def test_fk_and_ik_round_trip_without_a_controller(sim):
    [forward] = as_json(ruko(sim, "--json", "fk", *HOME))
    [inverse] = as_json(ruko(sim, "--json", "ik", *map(str, forward["pose"]), "--ref", *HOME))
    assert inverse["joints"] == pytest.approx([float(v) for v in HOME], abs=1e-4)
    assert "pose" in ruko(sim, "fk", *HOME).stdout


@pytest.mark.parametrize("args,status", [
    (["move", "joint", "1", "2"], 2),                 # too few joint angles
    (["fk", "0", "0", "0", "0", "0", "x"], 2),        # not a number
    (["no-such-command"], 2),
    ([], 2),                                          # a subcommand is required
    (["--port", "0", "status"], 2),                   # outside 1..65535
    (["ik", "5", "0", "0", "0", "0", "0"], 4),        # out of reach: kinematics class
    (["--port", "1", "status"], 3),                   # nobody listening: connection class
])
def test_exit_status_is_the_class_of_the_failure(sim, args, status):
    done = ruko(sim, *args, check=False)
    assert done.returncode == status, done.stderr
    assert done.stderr


def test_help_everywhere(sim):
    for args in (["--help"], ["move", "--help"], ["move", "joint", "--help"], ["io", "set", "--help"],
                 ["events", "--help"]):
        done = ruko(sim, *args)
        assert "Usage" in done.stdout or "usage" in done.stdout.lower()
