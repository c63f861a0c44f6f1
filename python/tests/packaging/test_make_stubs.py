"""make_stubs.py on the forms of pybind11 signatures and __init__ code that bindings and the package may grow,
beyond those the module has today: each must give a stub that parses and says what the signature says."""

import ast
import logging
import os
import sys
import textwrap
import types

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import make_stubs  # noqa: E402


def fake_extension():
    module = types.ModuleType("ruko._ruko")
    module.Pos = type("Pos", (), {"__module__": "ruko._ruko"})
    return module


@pytest.mark.parametrize("line, params, ret", [
    ("f(self: ruko._ruko.Pos, a: Sequence[float], b: bool = True) -> Tuple[int, List[float]]",
     ["self", "a: Sequence[float]", "b: bool = ..."], "Tuple[int, List[float]]"),
    # numpy arrays: numpy.typing's generic, and the stub imports numpy
    ("g(q: numpy.ndarray[numpy.float64]) -> numpy.ndarray[numpy.float64]",
     ["q: numpy.typing.NDArray[numpy.float64]"], "numpy.typing.NDArray[numpy.float64]"),
    ("h(callback: Optional[Callable[[int, str], None]] = None) -> None",
     ["callback: Optional[Callable[[int, str], None]] = ..."], "None"),
    # C++ types pybind11 cannot name, and its own object types
    ("k(x: std::vector<ruko_robot_namespace::Pos>) -> ruko_robot_namespace::Pos", ["x: Any"], "Any"),
    ("n(*args, **kwargs) -> handle", ["*args: Any", "**kwargs: Any"], "Any"),
    # defaults that are reprs with commas, brackets and quotes; a keyword-only marker
    ("m(tool: ruko._ruko.Pos = <ruko._ruko.Pos object at 0x7f00>, *, names: str = 'a, (b') -> int",
     ["tool: Pos = ...", "*", "names: str = ..."], "int"),
    ("(self: ruko._ruko.Pos) -> float", ["self"], "float"),  # a property's getter
])
def test_signature_lines_become_stub_parameters(line, params, ret):
    namer = make_stubs.Namer(fake_extension())
    assert make_stubs.parse_signature(line, namer) == (params, ret)
    assert namer.uses_numpy == ("numpy" in line)
    ast.parse("def f(%s) -> %s: ..." % (", ".join(params), ret))


def test_overloads_static_methods_and_unreadable_docstrings():
    namer = make_stubs.Namer(fake_extension())
    overloaded = types.SimpleNamespace(__doc__="move(*args, **kwargs)\nOverloaded function.\n\n"
                                               "1. move(self: ruko._ruko.Pos, q: Sequence[float]) -> int\n\n"
                                               "2. move(self: ruko._ruko.Pos, p: ruko._ruko.Pos, b: bool) -> int\n")
    assert make_stubs.function_lines("move", overloaded, namer, "", "method") == [
        "@overload", "def move(self, q: Sequence[float]) -> int: ...",
        "@overload", "def move(self, p: Pos, b: bool) -> int: ..."]
    static = types.SimpleNamespace(__doc__="text(code: int) -> str\n\nA description.\n")
    assert make_stubs.function_lines("text", static, namer, "    ", "static") == [
        "    @staticmethod", "    def text(code: int) -> str: ..."]
    odd = types.SimpleNamespace(__doc__="Something pybind11 did not write.")
    assert make_stubs.function_lines("odd", odd, namer, "", "method") == [
        "def odd(self, *args: Any, **kwargs: Any) -> Any: ..."]


def test_init_source_becomes_explicit_re_exports_and_typed_values():
    source = textwrap.dedent('''
        """The package."""
        import logging
        from ._native import _ruko
        from ._ruko import *
        from ._robot import Robot, connect as open_robot
        try:
            from ._extra import Extra
        except ImportError:
            Extra = None
        __all__ = ["Robot", "open_robot"]
        __version__ = "2.0.0"
        logger = logging.getLogger("ruko")

        def set_log_level(level: int = logging.INFO, *, quiet=False) -> None:
            """Body and docstring are left out."""
            logger.setLevel(level)
    ''')
    package = types.SimpleNamespace(__version__="2.0.0", logger=logging.getLogger("ruko"))
    stub = make_stubs.package_stub(package, source, make_stubs.Namer(fake_extension()))
    ast.parse(stub)
    for line in ["import logging", "from ._native import _ruko as _ruko", "from ._ruko import *",
                 "from ._robot import Robot as Robot, connect as open_robot", "from ._extra import Extra as Extra",
                 "__all__ = ['Robot', 'open_robot']", "__version__: str", "logger: Any",
                 "def set_log_level(level: int=..., *, quiet=...) -> None: ..."]:
        assert line in stub.splitlines()
    assert "setLevel" not in stub and "Body" not in stub
