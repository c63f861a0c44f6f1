"""Writes the type stubs of the `ruko` package from the built package itself.

    python3 make_stubs.py <package dir>

<package dir> holds the built extension and the package's .py files (the build tree's python/ruko). Written there:

* ``_ruko.pyi``: the extension, read from the loaded module: every class, enumeration, function, method and
  property with the signatures pybind11 writes into the docstrings (overloads become ``@overload``);
* ``__init__.pyi``: the package's ``__init__.py`` as a stub: its imports as explicit re-exports
  (``from ._robot import Robot as Robot``), its functions with their annotations, its values with the type they
  have at run time.

Run at every build, so a new binding or a new name in ``__init__.py`` is in the stubs without a hand edit. The
pure-Python modules of the package carry their own annotations (the package is marked ``py.typed``).
Needs nothing beyond the standard library; runs on Python 3.9 and later.
"""

import ast
import builtins
import importlib
import inspect
import os
import re
import sys

EXTENSION = "_ruko"
HEADER = "# Generated from the built module by python/make_stubs.py at build time; do not edit.\n"
TYPING_NAMES = {
    "Any", "Callable", "ClassVar", "Dict", "FrozenSet", "Iterable", "Iterator", "List", "Mapping", "Optional",
    "Sequence", "Set", "Tuple", "Type", "Union",
}
# pybind11's names for a Python object of no particular type.
ANY_NAMES = {"handle", "capsule", "function", "iterable", "iterator", "buffer", "module", "args", "kwargs"}
SKIPPED_MEMBERS = {"__doc__", "__module__", "__dict__", "__weakref__", "__entries"}


# ---- pybind11 signatures ---------------------------------------------------------------------------------------
def split_top_level(text, separator=","):
    """Splits at the separators outside brackets and quotes."""
    parts, depth, quote, start = [], 0, None, 0
    for i, ch in enumerate(text):
        if quote:
            if ch == quote and text[i - 1] != "\\":
                quote = None
        elif ch in "'\"":
            quote = ch
        elif ch in "([{<":
            depth += 1
        elif ch in ")]}>":
            depth -= 1
        elif ch == separator and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [part.strip() for part in parts if part.strip()]


class Namer:
    """Turns the type names of pybind11's signatures into names the stub can use."""

    def __init__(self, module):
        self.module = module.__name__
        self.local = {name for name, value in vars(module).items() if inspect.isclass(value)}
        self.uses_numpy = False
        self.metaclasses = set()

    def __call__(self, text):
        text = text.strip().replace(self.module + ".", "")
        # numpy arrays: pybind11 writes numpy.ndarray[dtype], the stubs' generic is numpy.typing.NDArray[dtype].
        text = re.sub(r"\bnumpy\.ndarray\[", "numpy.typing.NDArray[", text)
        text = re.sub(r"\bnumpy\.ndarray\b(?!\[)", "numpy.typing.NDArray[Any]", text)

        def one(match):
            name = match.group(0)
            if name.startswith("numpy."):
                self.uses_numpy = True
                return name
            if name in self.local or name in TYPING_NAMES or name == "None":
                return name
            if name in ANY_NAMES or not hasattr(builtins, name):
                return "Any"
            return name

        text = re.sub(r"[A-Za-z_][\w.]*", one, text)
        try:
            ast.parse(text, mode="eval")
        except SyntaxError:  # a C++ type pybind11 could not name (e.g. std::vector<...>)
            return "Any"
        return text


def parse_signature(line, namer):
    """One pybind11 signature line, `name(a: T, b: U = ...) -> R`, as (parameters, return type); None if it
    is not one."""
    match = re.match(r"^\s*(?:\d+\.\s+)?[\w]*\((?P<args>.*)\)\s*(?:->\s*(?P<ret>.+))?$", line)
    if not match:
        return None
    params = []
    for index, arg in enumerate(split_top_level(match.group("args"))):
        if arg in ("*", "/"):  # keyword-only or positional-only marker
            params.append(arg)
            continue
        if arg.startswith("*"):
            stars = "**" if arg.startswith("**") else "*"
            name = arg[len(stars):].split(":")[0].strip()
            params.append("%s%s: Any" % (stars, name))
            continue
        name, _, rest = arg.partition(":")
        annotation, has_default, _ = rest.partition("=")
        name = name.split("=")[0].strip()
        if not name.isidentifier():
            return None
        if index == 0 and name == "self":
            params.append("self")
            continue
        text = name
        if annotation.strip():
            text += ": " + namer(annotation)
        if has_default or "=" in arg.split(":")[0]:
            text += " = ..."
        params.append(text)
    ret = namer(match.group("ret")) if match.group("ret") else "Any"
    return params, ret


def signatures(obj, namer):
    """Every signature of a pybind11 function (several for an overloaded one)."""
    doc = getattr(obj, "__doc__", None) or ""
    lines = doc.splitlines()
    if len(lines) > 1 and lines[1].strip() == "Overloaded function.":
        found = [parse_signature(line, namer) for line in lines[2:] if re.match(r"^\d+\.\s", line)]
    else:
        found = [parse_signature(lines[0], namer)] if lines else []
    if not found or any(sig is None for sig in found):
        return None
    return found


def function_lines(name, obj, namer, indent, kind):
    """A stub of a function, a method (kind "method") or a static method (kind "static")."""
    found = signatures(obj, namer)
    if found is None:
        params = ["self"] if kind == "method" else []
        found = [(params + ["*args: Any", "**kwargs: Any"], "Any")]
    lines = []
    for params, ret in found:
        if kind == "method" and (not params or params[0] != "self"):
            params = ["self"] + params
        if len(found) > 1:
            lines.append(indent + "@overload")
        if kind == "static":
            lines.append(indent + "@staticmethod")
        lines.append("%sdef %s(%s) -> %s: ..." % (indent, name, ", ".join(params), ret))
    return lines


def property_lines(name, prop, namer, indent):
    getter = signatures(prop.fget, namer) if prop.fget is not None else None
    value_type = getter[0][1] if getter else "Any"
    lines = [indent + "@property", "%sdef %s(self) -> %s: ..." % (indent, name, value_type)]
    if prop.fset is not None:
        setter = signatures(prop.fset, namer)
        params = setter[0][0] if setter else []
        set_type = params[1].partition(": ")[2] if len(params) > 1 and ": " in params[1] else value_type
        lines += [indent + "@%s.setter" % name, "%sdef %s(self, value: %s) -> None: ..." % (indent, name, set_type)]
    return lines


def value_type(value, namer):
    if value is None:
        return "None"
    kind = type(value)
    if kind.__module__ == "builtins" and hasattr(builtins, kind.__name__):
        return kind.__name__
    return namer(kind.__name__) if kind.__module__ == namer.module else "Any"


def class_lines(cls, namer, indent=""):
    bases = [base.__name__ for base in cls.__bases__ if base.__module__ == namer.module]
    if type(cls) is not type:  # pybind11's own metaclass, declared under a private name
        namer.metaclasses.add(type(cls).__name__)
        bases.append("metaclass=_%s" % type(cls).__name__)
    lines = ["%sclass %s%s:" % (indent, cls.__name__, "(%s)" % ", ".join(bases) if bases else "")]
    inner = indent + "    "
    body = []
    for name, member in cls.__dict__.items():
        if name in SKIPPED_MEMBERS:
            continue
        kind = type(member).__name__
        if name == "__members__":  # enumerations: name -> value
            body.append("%s__members__: ClassVar[Dict[str, %s]]" % (inner, cls.__name__))
        elif kind == "instancemethod" or (inspect.isroutine(member) and not isinstance(member, staticmethod)):
            body += function_lines(name, member, namer, inner, "method")
        elif isinstance(member, staticmethod):
            body += function_lines(name, member.__func__, namer, inner, "static")
        elif isinstance(member, property):
            body += property_lines(name, member, namer, inner)
        elif inspect.isclass(member) and member.__qualname__ == "%s.%s" % (cls.__qualname__, name):
            body += class_lines(member, namer, inner)
        elif member is None and name == "__hash__":
            body.append(inner + "__hash__: ClassVar[None]  # type: ignore[assignment]")
        elif kind == "pybind11_static_property":
            body.append("%s%s: ClassVar[Any]" % (inner, name))
        else:
            body.append("%s%s: ClassVar[%s]" % (inner, name, value_type(member, namer)))
    return lines + (body or [inner + "..."])


def extension_stub(module):
    namer = Namer(module)
    values, functions, classes = [], [], []
    for name, value in sorted(vars(module).items()):
        if name.startswith("__") and name.endswith("__"):
            continue
        if inspect.isclass(value) and value.__module__ == module.__name__:
            classes += [""] + class_lines(value, namer)
        elif inspect.isroutine(value):
            functions += function_lines(name, value, namer, "", "function")
        elif not inspect.ismodule(value):
            values.append("%s: %s" % (name, value_type(value, namer)))
    imports = ["from typing import %s, overload" % ", ".join(sorted(TYPING_NAMES))]
    if namer.uses_numpy:
        imports += ["import numpy", "import numpy.typing"]
    metaclasses = ["class _%s(type): ..." % name for name in sorted(namer.metaclasses)]
    return "\n".join([HEADER.rstrip()] + imports + [""] + metaclasses + values + [""] + functions + classes) + "\n"


# ---- the package's __init__.py ---------------------------------------------------------------------------------
def without_defaults(args):
    """The parameters with every default value written as `...`."""
    elided = ast.Constant(...)
    return ast.arguments(
        posonlyargs=args.posonlyargs, args=args.args, vararg=args.vararg, kwonlyargs=args.kwonlyargs,
        kw_defaults=[None if default is None else elided for default in args.kw_defaults], kwarg=args.kwarg,
        defaults=[elided for _ in args.defaults])


def python_stub_lines(statements, owner, namer, indent=""):
    """A stub of Python statements: imports as re-exports, functions and classes without bodies, values typed
    by their annotation or else by what `owner` (the module or class) holds at run time."""
    lines = []
    for node in statements:
        if isinstance(node, ast.ImportFrom):
            names = ", ".join(
                alias.name if alias.name == "*" else
                "%s as %s" % (alias.name, alias.asname or alias.name) for alias in node.names)
            lines.append("%sfrom %s%s import %s" % (indent, "." * node.level, node.module or "", names))
        elif isinstance(node, ast.Import):
            lines.append(indent + ast.unparse(node))
        elif isinstance(node, (ast.Assign, ast.AnnAssign)):
            targets = node.targets if isinstance(node, ast.Assign) else [node.target]
            if any(isinstance(t, ast.Name) and t.id == "__all__" for t in targets):
                lines.append(indent + ast.unparse(node))  # the export list as written: it decides re-exports
                continue
            for target in (t for t in targets if isinstance(t, ast.Name)):
                if isinstance(node, ast.AnnAssign):
                    annotation = ast.unparse(node.annotation)
                else:
                    annotation = value_type(getattr(owner, target.id, None), namer)
                lines.append("%s%s: %s" % (indent, target.id, annotation))
        elif isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef)):
            stub = type(node)(name=node.name, args=without_defaults(node.args), body=[ast.Expr(ast.Constant(...))],
                              decorator_list=node.decorator_list, returns=node.returns, type_comment=None)
            text = ast.unparse(ast.fix_missing_locations(stub)).replace(":\n    ...", ": ...")
            lines += [indent + line for line in text.splitlines()]
        elif isinstance(node, ast.ClassDef):
            bases = ", ".join(ast.unparse(base) for base in node.bases)
            lines.append("%sclass %s%s:" % (indent, node.name, "(%s)" % bases if bases else ""))
            body = python_stub_lines(node.body, getattr(owner, node.name, None), namer, indent + "    ")
            lines += body or [indent + "    ..."]
        elif isinstance(node, (ast.Try, ast.If)):  # the first branch: what an ordinary import runs
            lines += python_stub_lines(node.body, owner, namer, indent)
    return lines


def package_stub(package, source, namer):
    body = python_stub_lines(ast.parse(source).body, package, namer)
    return HEADER + "from typing import Any\n\n" + "\n".join(body) + "\n"


def write(path, text):
    ast.parse(text)  # a stub that does not parse is a fault of this script, not something to install
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: make_stubs.py <package dir>")
    package_dir = os.path.abspath(argv[1])
    sys.path.insert(0, os.path.dirname(package_dir))
    package_name = os.path.basename(package_dir)
    package = importlib.import_module(package_name)
    extension = importlib.import_module("%s.%s" % (package_name, EXTENSION))
    write(os.path.join(package_dir, EXTENSION + ".pyi"), extension_stub(extension))
    with open(os.path.join(package_dir, "__init__.py"), encoding="utf-8") as source:
        write(os.path.join(package_dir, "__init__.pyi"), package_stub(package, source.read(), Namer(extension)))


if __name__ == "__main__":
    main(sys.argv)
