"""The package's build backend (PEP 517): the project's CMake build makes the wheel.

It configures the whole project (the folder above python/) with QUILLMARSH_PYTHON=ON for the
Python that runs it, builds the extension module over the static library, installs the CMake
component `python` (the module and the package's Python files) into a staging folder, and packs
that folder as a wheel. It needs cmake, a C++20 compiler, the Python headers and pybind11's CMake
package (Debian: cmake, g++, python3-dev, pybind11-dev) and no Python package, so that pip builds
offline with or without build isolation.

The build folder is build/python-<tag> at the top of the project, kept between builds;
QUILLMARSH_PYTHON_BUILD_DIR names another. CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs.
"""

import base64
import csv
import hashlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

_PACKAGE = "quillmarsh"
_PYTHON_FOLDER = pathlib.Path(__file__).resolve().parent.parent
_PROJECT = _PYTHON_FOLDER.parent


def _tags():
    """The wheel's interpreter, ABI and platform tags for the Python running the build."""
    interpreter = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = re.sub(r"[^A-Za-z0-9_]", "_", sysconfig.get_platform())
    return interpreter, interpreter, platform


def _metadata_text(version):
    project = (_PYTHON_FOLDER / "pyproject.toml").read_text()
    summary = re.search(r'^description\s*=\s*"([^"]*)"', project, re.M).group(1)
    requires_python = re.search(r'^requires-python\s*=\s*"([^"]*)"', project, re.M).group(1)
    return (
        "Metadata-Version: 2.1\n"
        f"Name: {_PACKAGE}\n"
        f"Version: {version}\n"
        f"Summary: {summary}\n"
        f"Requires-Python: {requires_python}\n"
        "Provides-Extra: dask\n"
        "Requires-Dist: fsspec; extra == 'dask'\n"
        "Requires-Dist: dask; extra == 'dask'\n"
    )


def _run(command, **kwargs):
    print("+", " ".join(str(part) for part in command), file=sys.stderr, flush=True)
    subprocess.run([str(part) for part in command], check=True, **kwargs)


def _build_and_stage(staging):
    """Runs the CMake build and installs the package's files under `staging`."""
    if not (_PROJECT / "CMakeLists.txt").is_file() or not (_PROJECT / "include" / "quillmarsh" / "qmsh.h").is_file():
        raise RuntimeError(f"the quillmarsh project is not at {_PROJECT}: build the package from python/ inside it")
    cmake = shutil.which("cmake")
    if cmake is None:
        raise RuntimeError("cmake is missing (Debian: apt-get install cmake)")
    interpreter, _, platform = _tags()
    build = pathlib.Path(os.environ.get("QUILLMARSH_PYTHON_BUILD_DIR") or _PROJECT / "build" / f"python-{interpreter}-{platform}")
    _run([
        cmake, "-S", _PROJECT, "-B", build,
        "-DCMAKE_BUILD_TYPE=Release",
        "-DQUILLMARSH_TESTS=OFF",
        "-DQUILLMARSH_PYTHON=ON",
        f"-DPython_EXECUTABLE={sys.executable}",
    ], stdout=sys.stderr)
    _run([cmake, "--build", build, "--target", "_quillmarsh"], stdout=sys.stderr)
    _run([cmake, "--install", build, "--component", "python", "--prefix", staging], stdout=sys.stderr)
    version_file = staging / _PACKAGE / "_version.py"
    return re.search(r'__version__ = "([^"]+)"', version_file.read_text()).group(1)


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return [name, f"sha256={digest}", str(len(data))]


def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    interpreter, abi, platform = _tags()
    with tempfile.TemporaryDirectory() as temporary:
        staging = pathlib.Path(temporary) / "staging"
        version = _build_and_stage(staging)
        dist_info = f"{_PACKAGE}-{version}.dist-info"
        wheel_name = f"{_PACKAGE}-{version}-{interpreter}-{abi}-{platform}.whl"
        files = {}
        for path in sorted((staging / _PACKAGE).rglob("*")):
            if path.is_file() and "__pycache__" not in path.parts:
                files[path.relative_to(staging).as_posix()] = path.read_bytes()
        files[f"{dist_info}/METADATA"] = _metadata_text(version).encode()
        files[f"{dist_info}/WHEEL"] = (
            "Wheel-Version: 1.0\n"
            "Generator: quillmarsh_build\n"
            "Root-Is-Purelib: false\n"
            f"Tag: {interpreter}-{abi}-{platform}\n"
        ).encode()
        record = io.StringIO()
        writer = csv.writer(record, lineterminator="\n")
        for name, data in files.items():
            writer.writerow(_record_line(name, data))
        writer.writerow([f"{dist_info}/RECORD", "", ""])
        files[f"{dist_info}/RECORD"] = record.getvalue().encode()
        os.makedirs(wheel_directory, exist_ok=True)
        with zipfile.ZipFile(pathlib.Path(wheel_directory) / wheel_name, "w", zipfile.ZIP_DEFLATED) as wheel:
            for name, data in files.items():
                info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
                info.external_attr = (0o755 if name.endswith(".so") else 0o644) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                wheel.writestr(info, data)
    return wheel_name
