"""The `ruko` program against ruko-sim: every subcommand once, --json parsed back, exit statuses."""

import json
import math
import os
import signal
import subprocess
import xml.etree.ElementTree as ElementTree

import pytest

from ruko_cli import as_json, ruko

HOME = ["0", "-0.2618", "1.7453", "0.4364", "1.5708", "0"]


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


def test_fk_and_ik_of_a_named_arm_model(sim):
    poses = {}
    for model in ("ruko_m04", "ruko_m10"):
        [forward] = as_json(ruko(sim, "--json", "fk", *HOME, "--model", model))
        [inverse] = as_json(ruko(sim, "--json", "ik", *map(str, forward["pose"]), "--ref", *HOME, "--model", model))
        assert inverse["joints"] == pytest.approx([float(v) for v in HOME], abs=1e-4)
        poses[model] = forward["pose"]
    assert poses["ruko_m04"][:3] != pytest.approx(poses["ruko_m10"][:3], abs=1e-3)  # the arms differ in size
    done = ruko(sim, "--json", "fk", *HOME, "--model", "no_such_arm", check=False)
    assert done.returncode == 2
    assert as_json(done)[0]["code"] == 10002


def test_urdf_of_a_model_and_of_the_connected_arm(sim):
    def joints_of(text):
        robot = ElementTree.fromstring(text)
        return robot, {j.get("name"): j for j in robot.iter("joint")}

    robot, joints = joints_of(ruko(sim, "urdf", "--model", "ruko_m04").stdout)
    assert robot.get("name") == "ruko_m04"
    assert [j.get("type") for name, j in sorted(joints.items()) if name.startswith("joint")] == ["revolute"] * 6
    assert {link.get("name") for link in robot.iter("link")} >= {"base_link", "link6", "flange", "tool0"}
    assert "tcp_joint" not in joints

    for tool in ("-0.01,0,0.12,0.3,-0.2,1.5707963267948966", "-0.01,0,0.12"):
        _, joints = joints_of(ruko(sim, "urdf", "--model", "ruko_m04", "--tool=" + tool).stdout)
        origin = joints["tcp_joint"].find("origin")
        values = [float(v) for v in tool.split(",")]
        assert [float(v) for v in origin.get("xyz").split()] == values[:3]
        assert [float(v) for v in origin.get("rpy").split()] == pytest.approx((values + [0] * 3)[3:6], abs=1e-15)

    # The connected arm: the simulator's model, its calibration, and the range it reports (none: the default).
    [described] = as_json(ruko(sim, "--json", "urdf"))
    robot, joints = joints_of(described["urdf"])
    assert robot.get("name") == described["model"]
    limit = joints["joint3"].find("limit")
    assert (float(limit.get("lower")), float(limit.get("upper"))) == (-2 * math.pi, 2 * math.pi)

    assert ruko(sim, "urdf", "--model", "ruko_m04", "--tool", "0,0", check=False).returncode == 2
    assert ruko(sim, "urdf", "--model", "ruko_m18", check=False).returncode == 4  # no closed form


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


def test_a_pose_out_of_reach_shows_the_pose_and_why(sim):
    done = ruko(sim, "ik", "5", "0", "0.3", "3.14", "0", "0", check=False)
    assert done.returncode == 4
    assert "no joint angles put the flange at [5 0 0.3 3.14 0 0] (out of the arm's reach" in done.stderr
    # The record a script reads keeps its fields.
    [record] = as_json(ruko(sim, "--json", "ik", "5", "0", "0.3", "3.14", "0", "0", check=False))
    assert (record["error"], record["code"]) == ("inverse kinematics", 10012)


def test_help_everywhere(sim):
    for args in (["--help"], ["move", "--help"], ["move", "joint", "--help"], ["io", "set", "--help"],
                 ["events", "--help"]):
        done = ruko(sim, *args)
        assert "Usage" in done.stdout or "usage" in done.stdout.lower()


def rotation(rx, ry, rz):
    """R = Rz * Ry * Rx of roll, pitch and yaw."""
    cx, sx, cy, sy, cz, sz = (f(a) for a in (rx, ry, rz) for f in (math.cos, math.sin))
    return [[cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx],
            [sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx],
            [-sy, cy * sx, cy * cx]]


def test_calibrate_tool_finds_the_tool_of_four_configurations_touching_one_point(sim, tmp_path):
    tool = [0.01, -0.02, 0.15]
    point = [0.35, -0.12, 0.15]  # within reach of the simulator's arm, for which ik computes
    lines = []
    for rpy in ([3.1416, 0.0, 1.5708], [2.85, 0.25, 1.3], [3.0, -0.3, 1.9], [2.8, 0.3, 1.7]):
        r = rotation(*rpy)
        flange = [point[i] - sum(r[i][k] * tool[k] for k in range(3)) for i in range(3)]
        [joints] = as_json(ruko(sim, "--json", "ik", *map(str, flange + rpy), "--ref", *HOME))
        # The file holds what forward kinematics of that configuration gives.
        [forward] = as_json(ruko(sim, "--json", "fk", *map(str, joints["joints"])))
        lines.append(" ".join(repr(v) for v in forward["pose"][:3] + forward["quaternion"]))
    poses = tmp_path / "poses.txt"
    poses.write_text("\n".join(lines) + "\n")

    [found] = as_json(ruko(sim, "--json", "calibrate-tool", str(poses)))
    # The configurations touch the point to the inverse kinematics' precision (about 1e-7 rad), which the
    # fit of four nearby orientations turns into some micrometres.
    assert found["offset"] == pytest.approx(tool, abs=2e-5)
    assert found["orientation"] == [1, 0, 0, 0]
    assert "offset" in ruko(sim, "calibrate-tool", str(poses)).stdout

    poses.write_text("\n".join(lines[:3]) + "\n")  # too few poses: the calibration's own code
    assert ruko(sim, "calibrate-tool", str(poses), check=False).returncode == 4
    poses.write_text("\n".join(lines[:3] + ["0.1 0.2 0.3 1 0 0"]) + "\n")  # six numbers on a line
    refused = ruko(sim, "calibrate-tool", str(poses), check=False)
    assert refused.returncode == 2 and "poses.txt:4" in refused.stderr
    assert ruko(sim, "calibrate-tool", str(tmp_path / "missing.txt"), check=False).returncode == 2


def test_library_output_only_with_v(sim):
    quiet = ruko(sim, "io", "set", "U_DO_00", "1")
    assert quiet.stderr == "" and quiet.stdout.splitlines()[0].split() == ["name", "U_DO_00"]
    verbose = ruko(sim, "-v", "io", "set", "U_DO_00", "1")
    assert "sdk log: login  success." in verbose.stderr.splitlines()
    assert "robotServiceSetBoardIOStatus" not in verbose.stderr and "sdk log" not in verbose.stdout
    diagnostics = ruko(sim, "-vv", "io", "set", "U_DO_00", "1")
    assert "robotServiceSetBoardIOStatus type : 5 name : U_DO_00 value : 1" in diagnostics.stderr.splitlines()
    assert diagnostics.stdout == quiet.stdout


def test_host_names_and_their_failures(sim):
    env = dict(os.environ, RUKO_PORT=str(sim.port))
    by_name = subprocess.run([os.environ["RUKO_CLI"], "--host", "localhost", "--json", "status"], env=env,
                             capture_output=True, text=True, timeout=60)
    assert by_name.returncode == 0 and by_name.stderr == ""
    unknown = subprocess.run([os.environ["RUKO_CLI"], "--host", "no-such-host.invalid", "status"], env=env,
                             capture_output=True, text=True, timeout=60)
    assert unknown.returncode == 2
    assert "error 10002: cannot resolve host no-such-host.invalid" in unknown.stderr


def test_a_refused_login_says_so_with_its_own_status():
    from ruko_sim_process import SimProcess
    refusing = SimProcess("--user", "operator", "--password", "secret")
    try:
        env = dict(os.environ, RUKO_HOST=refusing.host, RUKO_PORT=str(refusing.port), RUKO_USER="operator",
                   RUKO_PASSWORD="wrong")
        done = subprocess.run([os.environ["RUKO_CLI"], "status"], env=env, capture_output=True, text=True,
                              timeout=60)
        assert done.returncode == 8
        assert done.stderr == "ruko: login to %s:%d: error 10001: login refused: user name or password\n" % (
            refusing.host, refusing.port)
        env["RUKO_PASSWORD"] = "secret"
        assert subprocess.run([os.environ["RUKO_CLI"], "status"], env=env, capture_output=True,
                              timeout=60).returncode == 0
    finally:
        refusing.stop()
