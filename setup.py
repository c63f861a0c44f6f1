"""The build of the `ruko` wheel: CMake compiles the extension for the interpreter that runs this script.

pip and `python3 -m build` run it through setuptools (pyproject.toml). setuptools is the backend because it is
what a Debian machine has offline (python3-setuptools, python3-wheel), and a plain `build_ext` is all the CMake
build needs: it configures the source tree for `sys.executable` with the Python-only options, builds the one
target `ruko_python_stubs` (the extension, its type stubs, and the static library objects it links) and copies the
results where setuptools packs them. The version is the project's, read from CMakeLists.txt.

The CMake tree is setuptools' temporary folder (build/temp.<platform>-<interpreter>), kept between runs; a
compiler cache named in the environment (CMAKE_CXX_COMPILER_LAUNCHER=ccache) serves the objects of a release
tree, which are compiled with the same flags. CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs.
"""

import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE_DIR = os.path.dirname(os.path.abspath(__file__))
STUBS = ("_ruko.pyi", "__init__.pyi")


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt"), encoding="utf-8") as cmake_lists:
        match = re.search(r"^project\(\s*ruko_sdk\s+VERSION\s+([0-9.]+)", cmake_lists.read(), re.M)
    if not match:
        raise RuntimeError("no `project(ruko_sdk VERSION ...)` in CMakeLists.txt")
    return match.group(1)


class CMakeExtension(Extension):
    """An extension that CMake builds: no sources for setuptools to compile."""

    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = os.path.abspath(self.build_temp)
        configure = [
            "cmake", "-S", SOURCE_DIR, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
            "-DPython3_EXECUTABLE=" + sys.executable, "-DRUKO_PYTHON_STATIC=ON", "-DRUKO_BUILD_PYTHON=ON",
            "-DRUKO_BUILD_TESTS=OFF", "-DRUKO_BUILD_BENCH=OFF", "-DRUKO_BUILD_EXAMPLES=OFF",
            "-DRUKO_BUILD_CLI=OFF", "-DRUKO_SANITIZE=", "-DRUKO_FUZZ=OFF",
        ]
        build = ["cmake", "--build", build_dir, "--target", "ruko_python_stubs"]
        if "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
            build += ["-j", str(os.cpu_count() or 1)]
        self.announce("CMake build of the ruko extension for %s in %s" % (sys.executable, build_dir), level=2)
        subprocess.run(configure, check=True)
        subprocess.run(build, check=True)

        built_package = os.path.join(build_dir, "python", "ruko")
        target = os.path.abspath(self.get_ext_fullpath(ext.name))
        extension = os.path.join(built_package, os.path.basename(target))
        if not os.path.exists(extension):
            raise RuntimeError("CMake built no %s for %s" % (os.path.basename(target), sys.executable))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(extension, target)
        for stub in STUBS:
            shutil.copyfile(os.path.join(built_package, stub), os.path.join(os.path.dirname(target), stub))


# setuptools' metadata folder goes under build/ with the rest, not into the source tree.
os.makedirs(os.path.join(SOURCE_DIR, "build"), exist_ok=True)
setup(
    version=project_version(),
    options={"egg_info": {"egg_base": os.path.relpath(os.path.join(SOURCE_DIR, "build"))}},
    ext_modules=[CMakeExtension("ruko._ruko")],
    cmdclass={"build_ext": CMakeBuild},
)
