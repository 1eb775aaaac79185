"""The package's build backend (PEP 517): the project's CMake build makes the wheel.

build_wheel configures the whole project (the folder above python/) with QUILLMARSH_PYTHON=ON for
the Python that runs it, builds the extension module over the static library, installs the CMake
component `python` (the module and the package's Python files) into a staging folder, and packs
that folder as a wheel. It needs cmake, a C++20 compiler, the Python headers, pybind11's CMake
package and PCRE2, which the project's search engine uses (Debian: cmake, g++, python3-dev,
pybind11-dev, libpcre2-dev), and no Python package beyond the standard library, so that pip and
`python -m build` work offline, with or without build isolation.

build_sdist packs the project's sources that the build needs (everything but its tests,
benchmarks, fuzz targets and samples) with python/ inside, and at the top the pyproject.toml that
points at this backend there, so that a wheel builds from the unpacked sdist as from the tree.

The metadata comes from python/pyproject.toml's [project] table, the version from the project's
CMakeLists.txt; a [project] key that the backend does not carry into the metadata is refused
rather than dropped.

The build folder is build/python-<tag> at the top of the project, kept between builds;
QUILLMARSH_PYTHON_BUILD_DIR names another. CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs.
"""

import base64
import calendar
import csv
import gzip
import hashlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile

try:
    import tomllib
except ModuleNotFoundError:  # before Python 3.11
    import tomli as tomllib

_PYTHON_FOLDER = pathlib.Path(__file__).resolve().parent.parent
_PROJECT = _PYTHON_FOLDER.parent
# The time stamp of every file in the wheel and the sdist, so that a build of the same sources
# gives the same archives.
_TIMESTAMP = (2026, 1, 1, 0, 0, 0)
# What the sdist leaves out: the project's folders that no build of the package reads, and what
# builds leave behind.
_NOT_IN_SDIST = {"build", "out", "tests", "fuzz", "bench", "samples", "python/tests", "python/build", "python/dist"}
# The sdist's own files at its top, written by build_sdist (and so left out of an sdist's sdist).
_SDIST_MADE = {"PKG-INFO", "pyproject.toml"}
_METADATA_KEYS = {"name", "description", "requires-python", "dependencies", "optional-dependencies", "license", "dynamic"}


def _tomli_needed():
    return [] if sys.version_info >= (3, 11) else ["tomli"]


def _project_table():
    with open(_PYTHON_FOLDER / "pyproject.toml", "rb") as pyproject:
        project = tomllib.load(pyproject)["project"]
    unknown = set(project) - _METADATA_KEYS
    if unknown:
        raise RuntimeError(f"python/pyproject.toml: [project] keys the backend does not write: {sorted(unknown)}")
    if project.get("dynamic", []) != ["version"]:
        raise RuntimeError('python/pyproject.toml: dynamic must be ["version"], which the project\'s CMakeLists.txt sets')
    return project


def _version():
    text = (_PROJECT / "CMakeLists.txt").read_text()
    return re.search(r"^project\(\s*quillmarsh\s+VERSION\s+([0-9.]+)", text, re.M).group(1)


def _with_extra(requirement, extra):
    """A requirement of an extra: its own marker, if any, and the extra's."""
    name, semicolon, marker = requirement.partition(";")
    extra_marker = f'extra == "{extra}"'
    marker = f"({marker.strip()}) and {extra_marker}" if semicolon else extra_marker
    return f"{name.strip()}; {marker}"


def _metadata_text():
    project = _project_table()
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {project['name']}",
        f"Version: {_version()}",
        f"Summary: {project['description']}",
        f"Requires-Python: {project['requires-python']}",
    ]
    if "license" in project:
        lines.append(f"License: {project['license']['text']}")
    lines += [f"Requires-Dist: {requirement}" for requirement in project.get("dependencies", [])]
    for extra, requirements in project.get("optional-dependencies", {}).items():
        lines.append(f"Provides-Extra: {extra}")
        lines += [f"Requires-Dist: {_with_extra(requirement, extra)}" for requirement in requirements]
    return "\n".join(lines) + "\n"


def _distribution():
    return _project_table()["name"], _version()


def _tags():
    """The wheel's interpreter, ABI and platform tags for the Python running the build."""
    interpreter = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = re.sub(r"[^A-Za-z0-9_]", "_", sysconfig.get_platform())
    return interpreter, interpreter, platform


def _run(command, **kwargs):
    print("+", " ".join(str(part) for part in command), file=sys.stderr, flush=True)
    subprocess.run([str(part) for part in command], check=True, **kwargs)


def _build_and_stage(staging, package):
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
        # The extension module is a shared object: every static library it takes in must be
        # position-independent.
        "-DCMAKE_POSITION_INDEPENDENT_CODE=ON",
        f"-DPython_EXECUTABLE={sys.executable}",
    ], stdout=sys.stderr)
    _run([cmake, "--build", build, "--target", "_quillmarsh"], stdout=sys.stderr)
    _run([cmake, "--install", build, "--component", "python", "--prefix", staging], stdout=sys.stderr)
    files = {}
    for path in sorted((staging / package).rglob("*")):
        if path.is_file() and "__pycache__" not in path.parts:
            files[path.relative_to(staging).as_posix()] = path.read_bytes()
    return files


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return [name, f"sha256={digest}", str(len(data))]


def _wheel_text(tag):
    return f"Wheel-Version: 1.0\nGenerator: quillmarsh_build\nRoot-Is-Purelib: false\nTag: {tag}\n"


def get_requires_for_build_wheel(config_settings=None):
    return _tomli_needed()


def get_requires_for_build_sdist(config_settings=None):
    return _tomli_needed()


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    name, version = _distribution()
    dist_info = pathlib.Path(metadata_directory) / f"{name}-{version}.dist-info"
    dist_info.mkdir(parents=True, exist_ok=True)
    (dist_info / "METADATA").write_text(_metadata_text())
    (dist_info / "WHEEL").write_text(_wheel_text("-".join(_tags())))
    return dist_info.name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    name, version = _distribution()
    tag = "-".join(_tags())
    with tempfile.TemporaryDirectory() as temporary:
        files = _build_and_stage(pathlib.Path(temporary) / "staging", name)
    dist_info = f"{name}-{version}.dist-info"
    wheel_name = f"{name}-{version}-{tag}.whl"
    files[f"{dist_info}/METADATA"] = _metadata_text().encode()
    files[f"{dist_info}/WHEEL"] = _wheel_text(tag).encode()
    record = io.StringIO()
    writer = csv.writer(record, lineterminator="\n")
    for file_name, data in files.items():
        writer.writerow(_record_line(file_name, data))
    writer.writerow([f"{dist_info}/RECORD", "", ""])
    files[f"{dist_info}/RECORD"] = record.getvalue().encode()
    os.makedirs(wheel_directory, exist_ok=True)
    with zipfile.ZipFile(pathlib.Path(wheel_directory) / wheel_name, "w", zipfile.ZIP_DEFLATED) as wheel:
        for file_name, data in files.items():
            info = zipfile.ZipInfo(file_name, date_time=_TIMESTAMP)
            info.external_attr = (0o755 if file_name.endswith(".so") else 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)
    return wheel_name


def _sdist_sources():
    """The project's files that go into the sdist, as paths relative to the project, in order."""
    sources = []
    for folder, folders, files in os.walk(_PROJECT):
        relative = pathlib.Path(folder).relative_to(_PROJECT)
        folders[:] = sorted(
            entry for entry in folders
            if not entry.startswith(".") and entry != "__pycache__" and (relative / entry).as_posix() not in _NOT_IN_SDIST
        )
        sources += [
            relative / entry for entry in sorted(files)
            if not entry.startswith(".") and (relative / entry).as_posix() not in _SDIST_MADE
        ]
    return sources


def build_sdist(sdist_directory, config_settings=None):
    name, version = _distribution()
    top = f"{name}-{version}"
    pyproject = (_PYTHON_FOLDER / "pyproject.toml").read_text()
    top_pyproject, replaced = re.subn(r'^backend-path = \["build_backend"\]$', 'backend-path = ["python/build_backend"]',
                                      pyproject, flags=re.M)
    if replaced != 1:
        raise RuntimeError('python/pyproject.toml: the backend build needs the line backend-path = ["build_backend"]')
    made = {"PKG-INFO": _metadata_text().encode(), "pyproject.toml": top_pyproject.encode()}
    mtime = calendar.timegm(_TIMESTAMP + (0, 0, 0))

    def normalized(info):
        info.mtime = mtime
        info.uid = info.gid = 0
        info.uname = info.gname = ""
        info.mode = 0o755 if info.mode & 0o100 else 0o644
        return info

    archive_name = f"{top}.tar.gz"
    os.makedirs(sdist_directory, exist_ok=True)
    with open(pathlib.Path(sdist_directory) / archive_name, "wb") as file, \
            gzip.GzipFile(fileobj=file, mode="wb", mtime=mtime) as compressed, \
            tarfile.open(fileobj=compressed, mode="w", format=tarfile.PAX_FORMAT) as sdist:
        for file_name, data in made.items():
            info = normalized(tarfile.TarInfo(f"{top}/{file_name}"))
            info.size = len(data)
            sdist.addfile(info, io.BytesIO(data))
        for source in _sdist_sources():
            sdist.add(_PROJECT / source, f"{top}/{source.as_posix()}", recursive=False, filter=normalized)
    return archive_name
