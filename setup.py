"""Builds the Python module varnolix with the project's own CMake build.

`pip install .` (with --no-build-isolation where no package index is
reached: Debian's python3-setuptools and python3-wheel do) configures the
libraries and the module alone (VARNOLIX_BUILD_PYTHON, nothing else) in
build-pip/, for the interpreter pip runs, and installs the package
python/varnolix/ with the compiled module and its type stub. With
VARNOLIX_CMAKE_BUILD set to a build tree already configured with
VARNOLIX_BUILD_PYTHON=ON (and the same interpreter), the module is built
there instead, as that tree is configured. What the build needs: a C++20
compiler, CMake, Ninja, Python's headers, pybind11, zlib, minizip, expat and
libxlsxwriter (scripts/setup.sh build python).
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent
BUILD = "build-pip"


def version():
    """The version project() names in CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(Varnolix VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        given = os.environ.get("VARNOLIX_CMAKE_BUILD")
        tree = Path(given).resolve() if given else ROOT / BUILD / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release",
                     "-DVARNOLIX_BUILD_PYTHON=ON", "-DVARNOLIX_BUILD_UI=OFF", "-DVARNOLIX_BUILD_CLI=OFF",
                     "-DVARNOLIX_BUILD_WEB=OFF", "-DVARNOLIX_BUILD_TESTS=OFF", "-DVARNOLIX_BUILD_BENCH=OFF",
                     "-DVARNOLIX_INSTALL=OFF", f"-DPython_EXECUTABLE={sys.executable}"]
        if shutil.which("ninja") and not (tree / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        if not given:
            subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(tree), "--target", "varnolix_python_package"], check=True)
        built = tree / "python" / "varnolix"
        module = Path(self.get_ext_fullpath(ext.name))
        module.parent.mkdir(parents=True, exist_ok=True)
        names = [path.name for path in built.glob("_varnolix*.so")]
        if len(names) != 1:
            sys.exit(f"setup.py: {built} holds {names or 'no module'}, not one _varnolix module")
        shutil.copyfile(built / names[0], module)
        shutil.copyfile(built / "_varnolix.pyi", module.parent / "_varnolix.pyi")


setup(
    version=version(),
    packages=["varnolix"],
    package_dir={"": "python"},
    package_data={"varnolix": ["py.typed"]},
    ext_modules=[Extension("varnolix._varnolix", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": os.path.join(BUILD, "setuptools")},
             "egg_info": {"egg_base": BUILD}},
    zip_safe=False,
)
