#!/usr/bin/env python3
"""Runs the user guide's snippets against ruko-sim, so that the guide cannot say what the SDK does not do.

A snippet is a fenced block of a page of docs/guide opened with ```cpp guide or ```python guide, optionally
followed by words that set up its simulators:

    sims=N            N simulators (default 1; 0 for a snippet that needs no controller)
    models=A,B        one simulator per model, in that order (ruko-sim --model)
    ready             the simulators start with the arm already started up (ruko-sim --ready)
    timeout=S         seconds the snippet may take (default 120)

Every snippet runs on its own, in a fresh directory, against simulators of its own started on free ports. It is
written as a program for the simulator a user starts by hand (127.0.0.1:8899, control channel 8900): the port
numbers 8899 and 8900 of the text are replaced by those of the first simulator, 8901 and 8902 by those of the
second, and so on. The environment carries the same (RUKO_HOST, RUKO_PORT, RUKO_SIM_CONTROL_PORT) and the `ruko`
and `ruko-sim` programs are on PATH, so `ruko sim estop` inside a snippet reaches its own simulator.

A C++ snippet is compiled against the build tree's library with warnings as errors; a Python snippet runs with
the build tree's `ruko` package. A snippet fails when it does not build, exits non-zero or outruns its time.

    guide_snippets.py --sim PATH [--lang cpp|python] [options] PAGE.md...
    guide_snippets.py --list PAGE.md...

Exit status: 0 every snippet ran, 1 one failed, 2 usage (a page without snippets counts as a usage error).
"""

import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))

FENCE = re.compile(r"^( *)```(cpp|python) guide\b(.*)$")  # indented inside a list item too
BASE_PORT = 8899  # the simulator's default port; its control channel is the next one


class Snippet:
    def __init__(self, page, line, lang, options, text):
        self.page, self.line, self.lang, self.text = page, line, lang, text
        self.sims, self.models, self.ready, self.timeout = 1, [], False, 120.0
        for word in options.split():
            key, _, value = word.partition("=")
            if key == "sims":
                self.sims = int(value)
            elif key == "models":
                self.models = value.split(",")
                self.sims = len(self.models)
            elif key == "ready" and not value:
                self.ready = True
            elif key == "timeout":
                self.timeout = float(value)
            else:
                raise ValueError("%s:%d: unknown snippet option %r" % (page, line, word))

    @property
    def where(self):
        return "%s:%d (%s)" % (os.path.relpath(self.page), self.line, self.lang)


def extract(page):
    """The runnable snippets of a page, in order."""
    snippets, current = [], None
    with open(page, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if current is None:
                found = FENCE.match(line.rstrip("\n"))
                if found:
                    indent = len(found.group(1))
                    current = (number, found.group(2), found.group(3), [])
            elif line.lstrip(" ").startswith("```"):
                snippets.append(Snippet(page, current[0], current[1], current[2], "".join(current[3])))
                current = None
            else:
                leading = len(line) - len(line.lstrip(" "))
                current[3].append(line[min(indent, leading):] if line.strip() else "\n")
    if current is not None:
        raise ValueError("%s:%d: snippet without a closing fence" % (page, current[0]))
    return snippets


def with_ports(text, sims):
    """The snippet's text with the default ports replaced by those of its simulators."""
    mapping = {}
    for i, sim in enumerate(sims):
        mapping[str(BASE_PORT + 2 * i)] = str(sim.port)
        mapping[str(BASE_PORT + 2 * i + 1)] = str(sim.control_port)
    if not mapping:
        return text
    pattern = re.compile(r"(?<![\w.])(%s)(?![\w.])" % "|".join(mapping))
    return pattern.sub(lambda m: mapping[m.group(1)], text)


def run(command, cwd, env, timeout):
    """(exit status or None on time-out, combined output)."""
    try:
        done = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=timeout)
        return done.returncode, done.stdout
    except subprocess.TimeoutExpired as expired:
        output = expired.stdout or ""
        return None, output if isinstance(output, str) else output.decode(errors="replace")


def run_snippet(snippet, args):
    from ruko_sim_process import SimProcess  # needs RUKO_SIM, set from --sim

    sims = []
    try:
        for i in range(snippet.sims):
            flags = []
            if snippet.models:
                flags += ["--model", snippet.models[i]]
            if snippet.ready:
                flags.append("--ready")
            sims.append(SimProcess(*flags))
        text = with_ports(snippet.text, sims)
        env = dict(os.environ)
        # ruko-sim and ruko on PATH, as after installing their packages.
        programs = [os.path.dirname(args.sim)] + ([args.cli_dir] if args.cli_dir else [])
        env["PATH"] = os.pathsep.join(programs + [env.get("PATH", "")])
        if sims:
            env.update(RUKO_HOST="127.0.0.1", RUKO_PORT=str(sims[0].port),
                       RUKO_SIM_CONTROL_PORT=str(sims[0].control_port))
        with tempfile.TemporaryDirectory(prefix="ruko_guide_") as work:
            if snippet.lang == "cpp":
                source = os.path.join(work, "snippet.cpp")
                program = os.path.join(work, "snippet")
                with open(source, "w") as f:
                    f.write('#line %d "%s"\n' % (snippet.line + 1, os.path.relpath(snippet.page)) + text)
                compile_command = (args.launcher + [args.cxx, "-std=c++17", "-Wall", "-Wextra", "-Werror",
                                                    "-pthread", "-I", args.include] + args.cxxflags +
                                   [source, "-o", program, args.library, "-Wl,-rpath," +
                                    os.path.dirname(args.library)])
                status, output = run(compile_command, work, env, 300)
                if status != 0:
                    return False, "does not build:\n" + output
                command = [program]
            else:
                source = os.path.join(work, "snippet.py")
                with open(source, "w") as f:
                    f.write(text)
                if args.pythonpath:
                    env["PYTHONPATH"] = args.pythonpath + os.pathsep + env.get("PYTHONPATH", "")
                for setting in args.python_env:
                    key, _, value = setting.partition("=")
                    env[key] = value
                command = [args.python, source]
            started = time.monotonic()
            status, output = run(command, work, env, snippet.timeout)
            took = time.monotonic() - started
        if status is None:
            return False, "did not end within %.0f s:\n%s" % (snippet.timeout, output)
        if status != 0:
            return False, "exited with %d:\n%s" % (status, output)
        return True, "ran in %.1f s" % took + ("\n" + output if args.verbose else "")
    finally:
        for sim in sims:
            sim.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pages", nargs="+", help="guide pages (Markdown)")
    parser.add_argument("--list", action="store_true", help="list the snippets and exit")
    parser.add_argument("-v", "--verbose", action="store_true", help="show the output of snippets that ran too")
    parser.add_argument("--lang", choices=["cpp", "python"], help="run only the snippets of this language")
    parser.add_argument("--sim", help="the ruko-sim program")
    parser.add_argument("--cli-dir", help="directory of the ruko program, put first on PATH")
    parser.add_argument("--cxx", default="c++", help="C++ compiler")
    parser.add_argument("--launcher", default="", help="compiler launcher (e.g. ccache)")
    parser.add_argument("--cxxflags", default="", help="extra compiler and linker flags (e.g. a sanitizer's)")
    parser.add_argument("--include", help="directory of the public headers (holds ruko_sdk/)")
    parser.add_argument("--library", help="the shared library to link")
    parser.add_argument("--python", default=sys.executable, help="interpreter of the Python snippets")
    parser.add_argument("--pythonpath", default="", help="directory holding the ruko package")
    parser.add_argument("--python-env", action="append", default=[], metavar="KEY=VALUE",
                        help="environment of the Python snippets only (e.g. a sanitizer runtime to preload)")
    args = parser.parse_args()
    args.launcher = [args.launcher] if args.launcher else []
    args.cxxflags = shlex.split(args.cxxflags)
    # The snippets run in directories of their own.
    for name in ("sim", "cli_dir", "include", "library", "pythonpath"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))

    try:
        snippets = [s for page in args.pages for s in extract(page)]
    except ValueError as error:
        print(error, file=sys.stderr)
        return 2
    if args.lang:
        snippets = [s for s in snippets if s.lang == args.lang]
    if args.list:
        for s in snippets:
            print("%s sims=%d%s" % (s.where, s.sims, " ready" if s.ready else ""))
        return 0
    if not snippets:
        print("no %ssnippets in %s" % (args.lang + " " if args.lang else "", " ".join(args.pages)), file=sys.stderr)
        return 2
    if not args.sim or (any(s.lang == "cpp" for s in snippets) and not (args.include and args.library)):
        parser.error("--sim is needed, and --include and --library for C++ snippets")
    os.environ["RUKO_SIM"] = args.sim

    failed = 0
    for snippet in snippets:
        ok, report = run_snippet(snippet, args)
        print("%s %s: %s" % ("ok  " if ok else "FAIL", snippet.where, report.rstrip()), flush=True)
        failed += not ok
    print("%d of %d snippets ran" % (len(snippets) - failed, len(snippets)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
