"""Loads the compiled part of the package, ``ruko._ruko``.

An extension module is built for one interpreter (its file name says which: ``_ruko.cpython-311-x86_64-linux-gnu.so``
for CPython 3.11). Another interpreter does not see it at all, and the import would fail with Python's own
"cannot import name '_ruko' from partially initialized module 'ruko' (most likely due to a circular import)",
which points the wrong way. This module turns that case into an ImportError that names the interpreter the
module was built for and the one running; any other failure (a missing shared library, say) is raised as it is.
"""

import importlib
import importlib.machinery
import os
import platform
import re
import sys
import types
from typing import Optional

_IMPLEMENTATIONS = {"cpython": "CPython", "cp": "CPython", "pypy": "PyPy"}


def built_for(filename: str) -> Optional[str]:
    """The interpreter an extension file name is tagged for, e.g. "CPython 3.11 (x86_64-linux-gnu)"; None for a
    name without a tag."""
    match = re.match(r"^_ruko\.(?P<impl>cpython|cp|pypy)-?(?P<major>\d)(?P<minor>\d+)[a-z]*"
                     r"(?:-(?P<platform>[^.]+))?\.(?:so|pyd)$", filename)
    if not match:
        return None
    text = "%s %s.%s" % (_IMPLEMENTATIONS[match.group("impl")], match.group("major"), match.group("minor"))
    return text + (" (%s)" % match.group("platform") if match.group("platform") else "")


def mismatch(directory: str) -> Optional[str]:
    """The message for a package directory whose compiled modules are all for other interpreters; None when one
    of them is for this interpreter (then its own import error is the one to show)."""
    try:
        found = sorted(name for name in os.listdir(directory)
                       if name.startswith("_ruko.") and name.endswith((".so", ".pyd")))
    except OSError:
        found = []
    if any(name in found for name in ("_ruko" + suffix for suffix in importlib.machinery.EXTENSION_SUFFIXES)):
        return None
    running = "%s %s (%s)" % (platform.python_implementation(), platform.python_version(), sys.executable)
    if not found:
        return ("ruko's compiled module is missing from %s; this interpreter is %s. Install the package with "
                "`%s -m pip install .` in the ruko source tree, or put a CMake build's python folder on "
                "PYTHONPATH" % (directory, running, sys.executable))
    targets = ", ".join(built_for(name) or name for name in found)
    return ("ruko's compiled module in %s was built for %s, not for this interpreter, %s. Install ruko for this "
            "interpreter (`%s -m pip install .` in the ruko source tree, or a CMake build configured with "
            "-DPython3_EXECUTABLE=%s), or run the one it was built for"
            % (directory, targets, running, sys.executable, sys.executable))


def load() -> types.ModuleType:
    package = __name__.rpartition(".")[0]
    try:
        return importlib.import_module(package + "._ruko")
    except ImportError as error:
        message = mismatch(os.path.dirname(os.path.abspath(__file__)))
        if message is None:
            raise
        raise ImportError(message, name=package + "._ruko") from error


_ruko = load()
