"""The library's lines on Python's ``logging``: the ``ruko`` logger, levels mapped."""

import logging

from . import _ruko

logger = logging.getLogger("ruko")

_LEVELS = {
    int(_ruko.LL_INFO): logging.INFO,
    int(_ruko.LL_DEBUG): logging.DEBUG,
    int(_ruko.LL_WARN): logging.WARNING,
    int(_ruko.LL_ERROR): logging.ERROR,
    int(_ruko.LL_FATAL): logging.CRITICAL,
}


def _emit(level, text):
    # Runs on whichever thread logged, the library's own included, with the GIL held.
    python_level = _LEVELS.get(int(level), logging.INFO)
    if logger.isEnabledFor(python_level):
        logger.log(python_level, "%s", text)


def log_to_logging():
    """Sends every library line, diagnostics included, to ``logging.getLogger("ruko")`` (the default on import):
    LL_DEBUG -> DEBUG, LL_INFO -> INFO, LL_WARN -> WARNING, LL_ERROR -> ERROR, LL_FATAL -> CRITICAL."""
    _ruko.setLogCallback(_emit)
    _ruko.setDiagnosticOutput(_ruko.DiagnosticOutput.LogSink)
