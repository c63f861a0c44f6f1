"""`import ruko` with a compiled module that this interpreter cannot load: the error says why.

Each case is a copy of the package's Python files next to stand-in extension files, imported by a fresh
interpreter."""

import importlib.machinery
import os
import shutil
import subprocess
import sys

import pytest

import ruko

THIS_SUFFIX = importlib.machinery.EXTENSION_SUFFIXES[0]
RUNNING = "%d.%d" % sys.version_info[:2]


def import_error(tmp_path, extension_files):
    package = tmp_path / "ruko"
    package.mkdir()
    source = os.path.dirname(ruko.__file__)
    for name in os.listdir(source):
        if name.endswith(".py"):
            shutil.copy(os.path.join(source, name), package / name)
    for name, content in extension_files.items():
        (package / name).write_bytes(content)
    env = dict(os.environ, PYTHONPATH=str(tmp_path))
    result = subprocess.run([sys.executable, "-c", "import ruko"], env=env, cwd=tmp_path, capture_output=True,
                            text=True)
    assert result.returncode != 0
    return result.stderr.strip().splitlines()[-1]


@pytest.mark.parametrize("files, expected, unexpected", [
    # Built for other interpreters only: those are named, and this one.
    ({"_ruko.cpython-37m-x86_64-linux-gnu.so": b""},
     ["ImportError: ", "was built for CPython 3.7 (x86_64-linux-gnu)", "not for this interpreter, CPython " + RUNNING,
      sys.executable], ["circular import"]),
    ({"_ruko.cpython-399-x86_64-linux-gnu.so": b"", "_ruko.pypy39-pp73-x86_64-linux-gnu.so": b""},
     ["CPython 3.99 (x86_64-linux-gnu), PyPy 3.9 (pp73-x86_64-linux-gnu)"], ["circular import"]),
    # No compiled module at all (the source folder on the path, say).
    ({}, ["ImportError: ruko's compiled module is missing", "pip install"], ["circular import"]),
    # One for this interpreter that fails to load: its own error, not a story about interpreters.
    ({"_ruko" + THIS_SUFFIX: b"not an ELF file", "_ruko.cpython-37m-x86_64-linux-gnu.so": b""},
     ["ImportError: ", "_ruko" + THIS_SUFFIX], ["built for", "missing"]),
], ids=["other-interpreter", "two-others", "none", "broken-for-this-one"])
def test_import_names_the_interpreter_the_module_was_built_for(tmp_path, files, expected, unexpected):
    message = import_error(tmp_path, files)
    for text in expected:
        assert text in message
    for text in unexpected:
        assert text not in message
