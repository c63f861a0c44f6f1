"""Each example of python/examples as a user runs it, against ruko-sim: it ends with status 0 and says what it did.

CTest runs one case per example (python_example_<name>, selected with -k)."""

import csv
import os
import subprocess
import sys
import threading
import time

import pytest

from ruko_sim_process import SimProcess

EXAMPLES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


@pytest.fixture
def sim():
    process = SimProcess()
    yield process
    process.stop()


def start(name, *args, cwd=None):
    path = os.pathsep.join(os.path.abspath(p) for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p)
    return subprocess.Popen([sys.executable, os.path.join(EXAMPLES, name + ".py"), *args], cwd=cwd,
                            env=dict(os.environ, PYTHONPATH=path), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)


def finish(proc, timeout=120):
    out, err = proc.communicate(timeout=timeout)
    assert proc.returncode == 0, err
    return out


def test_first_move(sim):
    out = finish(start("first_move", "--port", str(sim.port)))
    assert "at home: joints" in out and "raised: pose" in out
    assert "refused: joint move: joint 2 target -15 rad" in out and "looks like degrees" in out


def test_pick_and_place(sim):
    """The test plays the part sensor through the simulator's control channel (U_DI_00 is address 36)."""
    proc = start("pick_and_place", "--port", str(sim.port), "--parts", "2", "--timeout", "30")
    lines = []

    def read():
        for line in proc.stdout:
            lines.append(line.strip())

    reader = threading.Thread(target=read)
    reader.start()

    def wait_for_line(text):
        deadline = time.monotonic() + 60
        while text not in lines and proc.poll() is None and time.monotonic() < deadline:
            time.sleep(0.02)
        assert text in lines, (lines, proc.stderr.read() if proc.poll() is not None else "")

    for part in (1, 2):
        wait_for_line("waiting for part %d" % part)
        assert sim.control("di 36 1").startswith("ok")
        wait_for_line("picked part %d" % part)
        assert sim.control("di 36 0").startswith("ok")
        wait_for_line("placed part %d" % part)
    assert proc.wait(timeout=60) == 0, proc.stderr.read()
    reader.join()


def test_track_file(sim):
    out = finish(start("track_file", "--port", str(sim.port)))
    assert "point 1 of 40" in out or "point 2 of 40" in out
    assert "done: 40 points" in out


def test_record_csv(sim, tmp_path):
    out = finish(start("record_csv", "--port", str(sim.port), cwd=tmp_path))
    assert "joint-status rows in joints.csv" in out
    with open(tmp_path / "joints.csv") as joints:
        rows = list(csv.reader(joints))
    assert rows[0][:2] == ["t_s", "q1_rad"] and len(rows) > 10
    assert len({row[1] for row in rows[1:]}) > 2  # joint 1 moved while recording
    with open(tmp_path / "events.csv") as events:
        names = [row[1] for row in csv.reader(events)][1:]
    assert "RobotEvent_atTrackTargetPos" in names


def test_two_arms(sim):
    other = SimProcess()
    try:
        out = finish(start("two_arms", "--left", "127.0.0.1:%d" % sim.port, "--right", "127.0.0.1:%d" % other.port))
    finally:
        other.stop()
    assert "left: joint 1 at 0.5236 rad" in out and "right: joint 1 at -0.5236 rad" in out
