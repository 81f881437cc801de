"""Builds payoutcalc._core with the project's own CMake build (nothing is downloaded)."""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("PAYOUT_BUILD_JOBS", "3")
        subprocess.run(
            ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
             "-DPAYOUT_PYTHON_PACKAGE=ON", "-DPAYOUT_GUI=OFF", "-DPAYOUT_CLI=OFF",
             "-DPAYOUT_TESTS=OFF", f"-DPython3_EXECUTABLE={sys.executable}"],
            check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "_core", "-j", jobs],
                       check=True)
        built = next((build / "python").glob("_core*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(ext_modules=[Extension("payoutcalc._core", sources=[])], cmdclass={"build_ext": CMakeBuild})
