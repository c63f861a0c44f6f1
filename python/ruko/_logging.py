"""The library's lines on Python's ``logging``: the ``ruko`` logger, levels mapped."""

import contextlib
import logging
import threading
import typing

from . import _ruko

logger = logging.getLogger("ruko")

_LEVELS = {
    int(_ruko.LL_INFO): logging.INFO,
    int(_ruko.LL_DEBUG): logging.DEBUG,
    int(_ruko.LL_WARN): logging.WARNING,
    int(_ruko.LL_ERROR): logging.ERROR,
    int(_ruko.LL_FATAL): logging.CRITICAL,
}


_local = threading.local()


@contextlib.contextmanager
def lines_as_debug() -> typing.Iterator[None]:
    """Library lines this thread logs inside the block reach the ``ruko`` logger at DEBUG: for the package's own
    reads, whose lines (such as a note that the arm's limits became the inverse kinematics' range) the user did
    not ask for and would otherwise see as warnings."""
    _local.demote = getattr(_local, "demote", 0) + 1
    try:
        yield
    finally:
        _local.demote -= 1


def _emit(level, text):
    # Runs on whichever thread logged, the library's own included, with the GIL held.
    python_level = logging.DEBUG if getattr(_local, "demote", 0) else _LEVELS.get(int(level), logging.INFO)
    if logger.isEnabledFor(python_level):
        logger.log(python_level, "%s", text)


def log_to_logging():
    """Sends every library line, diagnostics included, to ``logging.getLogger("ruko")`` (the default on import):
    LL_DEBUG -> DEBUG, LL_INFO -> INFO, LL_WARN -> WARNING, LL_ERROR -> ERROR, LL_FATAL -> CRITICAL."""
    _ruko.setLogCallback(_emit)
    _ruko.setDiagnosticOutput(_ruko.DiagnosticOutput.LogSink)
