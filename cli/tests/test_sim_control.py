"""`ruko sim ...`: the simulator driven from the shell through its control channel, seen by a program."""

import os
import subprocess
import time

from ruko_cli import as_json, ruko

HOME = ["0", "-0.2618", "1.7453", "0.4364", "1.5708", "0"]


def test_wait_for_the_part_sensor_then_pick(sim):
    ruko(sim, "startup")
    assert ruko(sim, "io", "get", "U_DI_00").stdout.split()[-1] in ("0", "0.0", "off")
    assert ruko(sim, "sim", "di", "36", "1").stdout.strip() == "ok"
    [sensor] = as_json(ruko(sim, "--json", "io", "get", "U_DI_00"))
    assert sensor["value"] == 1
    ruko(sim, "move", "joint", *HOME)
    assert ruko(sim, "sim", "di", "36", "0").stdout.strip() == "ok"


def test_a_fault_from_outside_ends_the_move_with_its_code(sim):
    ruko(sim, "startup")
    ruko(sim, "move", "joint", *HOME)
    env = dict(os.environ, RUKO_HOST=sim.host, RUKO_PORT=str(sim.port))
    far = ["2.5"] + HOME[1:]
    mover = subprocess.Popen([os.environ["RUKO_CLI"], "move", "joint", *far], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + 10
    # Asked directly: a program started for each look would let a slow (sanitizer) build miss the move.
    while "moving=1" not in sim.control("state") and time.monotonic() < deadline:
        time.sleep(0.02)
    assert ruko(sim, "sim", "event", "2101", "5", "joint", "fault").stdout.startswith("ok sent to")
    out, err = mover.communicate(timeout=30)
    assert mover.returncode == 7, err  # a hardware fault (22000 to 22999)
    assert "22101" in out + err


def test_bad_commands_and_a_missing_channel_are_reported(sim):
    bad = ruko(sim, "sim", "di", "99", "1", check=False)
    assert bad.returncode == 2 and "no input 99" in bad.stderr
    missing = ruko(sim, "sim", "state", "--control-port", "1", check=False)
    assert missing.returncode == 3 and "no control channel" in missing.stderr
    assert ruko(sim, "sim", "help").stdout.startswith("ok commands:")
