"""`ruko move track FILE` against ruko-sim: both line formats, progress lines, refused files."""

import math

import pytest

from ruko_cli import as_json, ruko

HOME = ["0.1", "-0.3", "1.6", "0.3", "1.5", "0.2"]
POINTS = 12


@pytest.fixture(scope="module")
def arc(sim):
    """The arm at HOME and tool positions along an arc through its flange, about 4 mm apart."""
    ruko(sim, "startup")
    ruko(sim, "move", "joint", *HOME)
    [home] = as_json(ruko(sim, "--json", "status"))  # the pose on the controller's arm model
    x, y, z = home["pose"][:3]
    points = []
    for i in range(POINTS):
        a = math.radians(8 * i)
        points.append((x + 0.03 * (math.cos(a) - 1), y + 0.03 * math.sin(a), z + 0.0005 * i))
    return points, home["pose"][3:], home["quaternion"]


def progress_of(records):
    return [r["point"] for r in records if r.get("kind") == "progress"]


def test_track_of_each_format_runs_with_progress(sim, arc, tmp_path):
    points, rpy, quaternion = arc
    mm_rpy = tmp_path / "mm_rpy.txt"
    mm_rpy.write_text("".join("%.9f %.9f %.9f %.12f %.12f %.12f\n" % (*(c * 1000 for c in p),
                                                                       *map(math.degrees, rpy)) for p in points))
    ruko(sim, "move", "joint", *HOME)
    records = as_json(ruko(sim, "--json", "move", "track", str(mm_rpy)))
    reached = progress_of(records)
    assert reached and reached == sorted(reached) and reached[-1] == POINTS - 1
    done = records[-1]
    assert (done["done"], done["points"], done["segments"]) == ("move track", POINTS, 1)
    # A progress line gives where the arm goes for the point, and the run ends there: the joint filter lags the
    # file, and the record says by how much at the end.
    [after] = as_json(ruko(sim, "--json", "status"))
    last = next(r for r in records if r.get("point") == POINTS - 1)
    assert last["pose"][:3] == pytest.approx(after["pose"][:3], abs=1e-6)
    assert done["end_offset_mm"] == pytest.approx(1000 * math.dist(points[-1], after["pose"][:3]), abs=0.06)

    m_quat = tmp_path / "m_quat.txt"
    m_quat.write_text("".join("%.9f,%.9f,%.9f,%s\n" % (*p, ",".join("%.12f" % q for q in quaternion)) for p in points))
    ruko(sim, "move", "joint", *HOME)
    human = ruko(sim, "move", "track", str(m_quat), "--format", "10").stdout.splitlines()
    lines = [line.split() for line in human if line.startswith("point ")]
    assert lines and int(lines[-1][1]) == POINTS - 1 and len(lines[-1]) == 8
    [after] = as_json(ruko(sim, "--json", "status"))
    assert [float(v) for v in lines[-1][2:5]] == pytest.approx(after["pose"][:3], abs=1e-6)


@pytest.mark.parametrize("content, args, status, message", [
    ("0.4,0.1,0.3,1,0,0,0\n0.4,0.1,0.3,1,0,0\n", ["--format", "10"], 2, "line 2"),
    ("0.4,0.1,0.3,0,0,0,0\n", ["--format", "10"], 2, "line 1"),
    ("1 2 3 4 5 6\n", ["--format", "3"], 2, "--format"),
    (None, [], 2, "10002"),
])
def test_refused_track_files_move_nothing(sim, tmp_path, content, args, status, message):
    path = tmp_path / "track.txt"
    if content is not None:
        path.write_text(content)
    done = ruko(sim, "move", "track", str(path), *args, check=False)
    assert done.returncode == status and message in done.stderr
    assert "point" not in done.stdout


def test_a_track_the_filter_changed_is_refused_with_its_lines_unless_accepted(sim, arc, tmp_path):
    points, rpy, _ = arc
    x, y, z = (c * 1000 for c in points[0])
    angles = " ".join("%.12f" % math.degrees(a) for a in rpy)
    coarse = tmp_path / "coarse.txt"  # five poses 50 mm apart: the jump filter holds all but the first
    coarse.write_text("".join("%.6f %.6f %.6f %s\n" % (x, y + 50 * i, z, angles) for i in range(5)))
    ruko(sim, "move", "joint", *HOME)
    [before] = as_json(ruko(sim, "--json", "status"))
    refused = ruko(sim, "move", "track", str(coarse), check=False)
    assert refused.returncode == 2, refused.stderr
    assert "lines 2-5" in refused.stderr and "--accept-filtered" in refused.stderr
    assert "point" not in refused.stdout
    [after] = as_json(ruko(sim, "--json", "status"))
    assert after["joints"] == pytest.approx(before["joints"], abs=1e-9)  # nothing moved

    accepted = as_json(ruko(sim, "--json", "move", "track", str(coarse), "--accept-filtered"))
    assert accepted[-1]["done"] == "move track"


def test_a_field_that_is_not_a_number_names_its_line(sim, arc, tmp_path):
    points, rpy, _ = arc
    x, y, _ = (c * 1000 for c in points[0])
    angles = " ".join("%.12f" % math.degrees(a) for a in rpy)
    bad = tmp_path / "bad.txt"
    bad.write_text("%.6f %.6f abc %s\n" % (x, y, angles))
    done = ruko(sim, "-v", "move", "track", str(bad), check=False)
    assert done.returncode == 2 and "10002" in done.stderr
    assert "not a number, lineIndex = 1" in done.stderr
    # Without -v the failure line itself names the line and the field.
    done = ruko(sim, "move", "track", str(bad), check=False)
    assert done.returncode == 2 and '(line 1: field 3 "abc" is not a number)' in done.stderr


@pytest.mark.parametrize("content, reason", [
    (None, "(cannot open the file: No such file or directory)"),
    ("300 -100 400 180 0\n", "(line 1: fewer than six numbers)"),
    ("0.3 -0.1 0.4 180 0 90\n0.301 -0.1 0.4 180 0 90\n", "looks like metres: the file takes millimetres and degrees"),
])
def test_a_file_the_preparation_refuses_says_why(sim, arc, tmp_path, content, reason):
    path = tmp_path / "track.txt"
    if content is not None:
        path.write_text(content)
    done = ruko(sim, "move", "track", str(path), check=False)
    assert done.returncode != 0 and reason in done.stderr
