"""The package as a user installs it from a clone: `pip install .` into a fresh virtual environment (offline, with
the build requirements from the system), then the installed package on its own: import, version, what the wheel
holds, its types, and the READMEs' Python snippets against ruko-sim. And `python3 -m build --wheel`.

The build is setup.py's CMake tree under <source>/build, kept between runs; with a compiler cache in the environment
(CMAKE_CXX_COMPILER_LAUNCHER=ccache) it takes seconds after a release build."""

import importlib.util
import json
import os
import re
import subprocess
import sys
import textwrap
import zipfile

import pytest

from ruko_sim_process import SimProcess

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as cmake_lists:
        return re.search(r"^project\(\s*ruko_sdk\s+VERSION\s+([0-9.]+)", cmake_lists.read(), re.M).group(1)


def user_env():
    """The environment of a user's shell: no build tree on the path, a bounded number of build jobs."""
    env = dict(os.environ, PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_INPUT="1")
    env.pop("PYTHONPATH", None)
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "2")
    return env


def run(command, cwd, **kwargs):
    result = subprocess.run(command, cwd=cwd, env=user_env(), capture_output=True, text=True, **kwargs)
    assert result.returncode == 0, "%s\n%s\n%s" % (" ".join(command), result.stdout[-4000:], result.stderr[-4000:])
    return result


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    """A fresh virtual environment with the package installed by `pip install .`; its interpreter."""
    root = tmp_path_factory.mktemp("venv")
    run([sys.executable, "-m", "venv", "--system-site-packages", str(root / "env")], cwd=root)
    python = str(root / "env" / "bin" / "python")
    run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--no-deps", "."], cwd=SOURCE)
    return python


def installed(python, cwd):
    script = textwrap.dedent("""
        import importlib.metadata, json, os, ruko
        here = os.path.dirname(ruko.__file__)
        print(json.dumps({"dir": here, "files": sorted(os.listdir(here)), "version": ruko.__version__,
                          "metadata": importlib.metadata.version("ruko"), "fk": ruko.fk([0.0] * 6)}))
    """)
    return json.loads(run([python, "-c", script], cwd=cwd).stdout)


def test_installed_package_is_complete_and_self_contained(venv, tmp_path):
    found = installed(venv, tmp_path)
    assert found["dir"].startswith(os.path.dirname(os.path.dirname(venv)))
    assert found["version"] == found["metadata"] == project_version()
    assert {"py.typed", "__init__.pyi", "_ruko.pyi", "_robot.py", "_native.py"} <= set(found["files"])
    assert len(found["fk"]) == 6
    extensions = [name for name in found["files"] if name.startswith("_ruko.") and name.endswith(".so")]
    assert len(extensions) == 1
    # The library is inside the extension: no libruko_sdk_d.so.2 needed, only the system's protobuf runtime.
    needed = run(["readelf", "-d", os.path.join(found["dir"], extensions[0])], cwd=tmp_path).stdout
    assert "libruko_sdk" not in needed
    assert "libprotobuf.so" in needed


def snippet(readme):
    text = open(os.path.join(SOURCE, readme)).read()
    if readme == "README.md":
        return re.search(r"^python3 - <<'EOF'\n(.*?)^EOF$", text, re.S | re.M).group(1)
    return re.search(r"^```python\n(.*?)^```$", text, re.S | re.M).group(1)


@pytest.mark.parametrize("readme, expected", [
    ("README.md", ["joints [", "U_DO_00 = 1"]),
    ("python/README.md", ["[", "1.0"]),
])
def test_readme_python_snippet_runs_against_the_simulator(venv, tmp_path, readme, expected):
    code = snippet(readme)
    sim = SimProcess()
    try:
        code, replaced = re.subn(r'(ruko\.connect\("127\.0\.0\.1", )8899', r"\g<1>%d" % sim.port, code)
        assert replaced == 1, "the snippet no longer connects to 127.0.0.1:8899:\n" + code
        output = run([venv, "-c", code], cwd=tmp_path, timeout=120).stdout
    finally:
        sim.stop()
    for text in expected:
        assert text in output


def test_mypy_reads_the_installed_types(venv, tmp_path):
    if importlib.util.find_spec("mypy") is None:
        pytest.skip("mypy (Debian python3-mypy) is not installed")
    (tmp_path / "use.py").write_text('import ruko\ncode: str = ruko.ArmKinematics("ruko_m05").jacobian([0.0] * 6)[0]\n')
    result = subprocess.run([venv, "-m", "mypy", "--no-error-summary", "--cache-dir", str(tmp_path / "cache"),
                             "use.py"], cwd=tmp_path, env=user_env(), capture_output=True, text=True)
    # Without py.typed mypy would skip the package ("missing library stubs or py.typed marker") and see no fault.
    assert result.stdout.strip() == ('use.py:2: error: Incompatible types in assignment (expression has type "int", '
                                     'variable has type "str")  [assignment]'), result.stdout


def test_wheel_builds_with_python_build(tmp_path):
    if importlib.util.find_spec("build") is None:
        pytest.skip("python3 -m build (Debian python3-build) is not installed")
    run([sys.executable, "-m", "build", "--wheel", "--no-isolation", "--outdir", str(tmp_path), "."], cwd=SOURCE)
    wheels = [name for name in os.listdir(tmp_path) if name.endswith(".whl")]
    assert len(wheels) == 1 and wheels[0].startswith("ruko-%s-cp" % project_version())
    with zipfile.ZipFile(tmp_path / wheels[0]) as wheel:
        names = set(wheel.namelist())
        metadata = wheel.read("ruko-%s.dist-info/METADATA" % project_version()).decode()
    assert {"ruko/__init__.py", "ruko/__init__.pyi", "ruko/_ruko.pyi", "ruko/py.typed"} <= names
    assert len([name for name in names if name.endswith(".so")]) == 1
    assert "Requires-Python: >=3.9" in metadata
    assert "libprotobuf" in metadata  # the system package the extension needs, in the README part
