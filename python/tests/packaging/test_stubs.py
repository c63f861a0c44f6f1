"""The type stubs of the built package: they match the module (stubtest), and mypy checks calls against them.

The package is the build tree's (PYTHONPATH), with the stubs the build generated from the module."""

import os
import re
import subprocess
import sys
import textwrap

import pytest

import ruko

pytest.importorskip("mypy", reason="mypy (Debian python3-mypy) checks the stubs")

PACKAGE_PARENT = os.path.dirname(os.path.dirname(os.path.abspath(ruko.__file__)))
EXAMPLES = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "examples")

# Code a user writes; with the stubs mypy finds nothing wrong in it, also for Python 3.9 and without implicit
# re-exports (the names of ruko's __init__ must be exported explicitly).
GOOD = """
    import ruko

    def main() -> None:
        si = ruko.ServiceInterface()
        code, joints = si.robotServiceGetJointAngleInfo()
        first: float = joints.jointPos[0]
        pos = ruko.Pos(x=0.1)
        pos.x = 0.5
        c, wp = ruko.ArmKinematics("ruko_m05").forwardKinematics([0.0] * 6)
        text: str = ruko.ServiceInterface.getErrDescByCode(10002) + ruko.getErrDescByCode(c)
        name: str = ruko.RobotMovePause.name
        value: int = ruko.move_mode.MODEJ.value
        version: str = ruko.__version__
        with ruko.connect("127.0.0.1", 8899, "user", "password") as robot:
            robot.move_joint([0, -0.2618, 1.7453, 0.4364, 1.5708, 0])
        try:
            ruko.check(code)
        except ruko.RobotError as error:
            print(error, first, wp.cartPos.position.x, text, name, value, version)
"""

# Mistakes, one a line, and what mypy says about each.
BAD = [
    ('ruko.ServiceInterface().robotServiceJointMove("home", True)',
     r'"robotServiceJointMove" of "ServiceInterface" has incompatible type "str"; expected "Sequence\[float\]"'),
    ('ruko.Pos(x=1.0).x = "far"',
     r'Incompatible types in assignment \(expression has type "str", variable has type "float"\)'),
    ('ruko.ArmKinematics("ruko_m05").forwardKinematics([0.0] * 6)[1].noSuchField',
     r'"wayPoint_S" has no attribute "noSuchField"'),
    ('ruko.__version__ + 1', r'Unsupported operand types for \+ \("str" and "int"\)'),
    ('ruko.ServiceInterface().robotServiceLogin("127.0.0.1", "8899", "user", "password")',
     r'Argument 2 to "robotServiceLogin" of "ServiceInterface" has incompatible type "str"; expected "int"'),
    ('ruko.connect().move_joint([0.0] * 6, block=True)',
     r'Unexpected keyword argument "block" for "move_joint" of "Robot"'),
    ('ruko.connect().move_line([0.3, 0.0, 0.3, 3.14, 0.0, 0.0], speed="fast")',
     r'Argument "speed" to "move_line" of "Robot" has incompatible type "str"; expected "Optional\[float\]"'),
    ('ruko.ServiceInterface.getErrDescByCode("10002")',
     r'Argument 1 to "getErrDescByCode" of "ServiceInterface" has incompatible type "str"; expected "int"'),
]


def run_mypy(tmp_path, name, source):
    path = tmp_path / name
    path.write_text(source)
    return mypy(tmp_path, str(path))


def mypy(tmp_path, *paths):
    env = dict(os.environ, MYPYPATH=PACKAGE_PARENT)
    env.pop("PYTHONPATH", None)
    return subprocess.run(
        [sys.executable, "-m", "mypy", "--python-version", "3.9", "--no-implicit-reexport", "--no-error-summary",
         "--cache-dir", str(tmp_path / "cache"), *paths],
        cwd=tmp_path, env=env, capture_output=True, text=True)


def test_stubtest_finds_the_stubs_consistent_with_the_module(tmp_path):
    env = dict(os.environ, PYTHONPATH=PACKAGE_PARENT)
    result = subprocess.run([sys.executable, "-m", "mypy.stubtest", "--concise", "ruko"], cwd=tmp_path, env=env,
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr


def test_mypy_accepts_correct_use(tmp_path):
    result = run_mypy(tmp_path, "good.py", textwrap.dedent(GOOD))
    assert result.returncode == 0, result.stdout + result.stderr


def test_mypy_reports_each_wrong_call(tmp_path):
    source = "import ruko\n" + "".join(line + "\n" for line, _ in BAD)
    result = run_mypy(tmp_path, "bad.py", source)
    errors = {}
    for line in result.stdout.splitlines():
        found = re.match(r"^bad\.py:(\d+): error: (.*)$", line)
        if found:
            errors.setdefault(int(found.group(1)), []).append(found.group(2))
    for number, (code, expected) in enumerate(BAD, start=2):
        assert any(re.search(expected, error) for error in errors.get(number, [])), (code, errors.get(number))


def test_mypy_accepts_the_examples(tmp_path):
    examples = sorted(os.path.join(EXAMPLES, name) for name in os.listdir(EXAMPLES) if name.endswith(".py"))
    assert len(examples) >= 5
    result = mypy(tmp_path, *examples)
    assert result.returncode == 0, result.stdout + result.stderr
