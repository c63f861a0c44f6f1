"""The library's lines on Python's ``logging``: the ``ruko`` logger, levels mapped."""

import contextlib
import functools
import inspect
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


class _Hold:
    """The library lines of one package call, held until the call ends (see quiet_on_failure)."""

    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._lines: typing.List[typing.Tuple[int, str]] = []
        self._closed = False

    def keep(self, level: int, text: str) -> bool:
        """Holds a line; False once the call has ended (a worker thread that outlived it logs directly)."""
        with self._lock:
            if self._closed:
                return False
            self._lines.append((level, text))
            return True

    def release(self, failed: bool) -> None:
        with self._lock:
            self._closed = True
            lines, self._lines = self._lines, []
        for level, text in lines:
            _log(logging.DEBUG if failed else _LEVELS.get(level, logging.INFO), text)


def current_hold() -> typing.Optional[_Hold]:
    """The hold of the package call running on this thread, for a worker thread to adopt."""
    return getattr(_local, "hold", None)


@contextlib.contextmanager
def adopt(hold: typing.Optional[_Hold]) -> typing.Iterator[None]:
    """Lines this thread logs inside the block join `hold` (a worker thread running part of a package call)."""
    previous = getattr(_local, "hold", None)
    _local.hold = hold
    try:
        yield
    finally:
        _local.hold = previous


F = typing.TypeVar("F", bound=typing.Callable[..., typing.Any])


def quiet_on_failure(function: F) -> F:
    """Holds the library lines the call logs on its thread (and on the worker threads it hands a blocking call
    to) until it ends: when it raises, they go to the ``ruko`` logger at DEBUG, as the exception says what went
    wrong and the lines would only repeat it; when it returns, at their own levels. A call inside another keeps
    the outer one's hold."""

    @functools.wraps(function)
    def call(*args: typing.Any, **kwargs: typing.Any) -> typing.Any:
        if getattr(_local, "hold", None) is not None:
            return function(*args, **kwargs)
        hold = _Hold()
        _local.hold = hold
        failed = True
        try:
            result = function(*args, **kwargs)
            failed = False
            return result
        finally:
            _local.hold = None
            hold.release(failed)

    return typing.cast(F, call)


C = typing.TypeVar("C", bound=type)


def quiet_methods(cls: C) -> C:
    """quiet_on_failure on every public method and property of a class."""
    for name, value in list(vars(cls).items()):
        if name.startswith("_"):
            continue
        if isinstance(value, property):
            setattr(cls, name, property(
                quiet_on_failure(value.fget) if value.fget is not None else None,
                quiet_on_failure(value.fset) if value.fset is not None else None,
                value.fdel, value.__doc__))
        elif inspect.isfunction(value):
            setattr(cls, name, quiet_on_failure(value))
    return cls


def _log(python_level: int, text: str) -> None:
    if logger.isEnabledFor(python_level):
        logger.log(python_level, "%s", text)


def _emit(level, text):
    # Runs on whichever thread logged, the library's own included, with the GIL held.
    if getattr(_local, "demote", 0):
        _log(logging.DEBUG, text)
        return
    hold = getattr(_local, "hold", None)
    if hold is not None and hold.keep(int(level), text):
        return
    _log(_LEVELS.get(int(level), logging.INFO), text)


def log_to_logging():
    """Sends every library line, diagnostics included, to ``logging.getLogger("ruko")`` (the default on import):
    LL_DEBUG -> DEBUG, LL_INFO -> INFO, LL_WARN -> WARNING, LL_ERROR -> ERROR, LL_FATAL -> CRITICAL."""
    _ruko.setLogCallback(_emit)
    _ruko.setDiagnosticOutput(_ruko.DiagnosticOutput.LogSink)
