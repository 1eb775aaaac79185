#!/usr/bin/env bash
# Builds the Python package each way a user builds it offline, with the system's Python and its
# Debian packages: `pip wheel` from the tree, `python -m build` (an sdist, then a wheel built from
# the unpacked sdist) and `pip install` of that sdist into a new virtual environment. Then runs
# the package's tests against that install and the built programs, and Dask's own tests of
# compressed byte sources against the codec.
#
#   run.sh BUILD_DIR QUILLMARSH_PROGRAM QMSHGREP_PROGRAM
set -euo pipefail
build=$(realpath "$1")
program=$(realpath "$2")
qmshgrep=$(realpath "$3")
python_folder=$(cd "$(dirname "$0")/.." && pwd)
python=${QUILLMARSH_PYTHON:-/usr/bin/python3}
[[ -x $python ]] || python=$(command -v python3)

missing=()
for module in venv pip build pytest numpy pandas fsspec dask distributed pybind11; do
    "$python" -c "import $module" 2>/dev/null || missing+=("$module")
done
if ((${#missing[@]})); then
    echo "$python lacks ${missing[*]}: apt-get install python3-dev python3-venv python3-pip python3-build" \
         "pybind11-dev python3-pybind11 python3-pytest python3-numpy python3-pandas python3-fsspec python3-dask" \
         "python3-distributed" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" -m venv --system-site-packages "$work/venv"
venv_python=$work/venv/bin/python
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
# No pip cache: a wheel cached from an earlier run of the same sdist would skip its build.
pip_offline=(--quiet --no-build-isolation --no-index --no-cache-dir)

# From the tree, in the build folder that this build keeps between runs.
QUILLMARSH_PYTHON_BUILD_DIR=$build/python-package \
    "$venv_python" -m pip wheel "${pip_offline[@]}" --no-deps --wheel-dir "$work/pip-wheel" "$python_folder"
# The sdist and the wheel built from it each build in the unpacked sdist's own folder.
"$venv_python" -m build --no-isolation --outdir "$work/dist" "$python_folder" >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; exit 1; }
"$venv_python" - "$python_folder/pyproject.toml" "$work/pip-wheel"/*.whl "$work/dist"/*.whl <<'PY'
# The wheel from the sdist holds the same files as the one from the tree, and the same bytes in
# each but the compiled module: so the sdist lacks nothing the package is made of. Its metadata
# carries pyproject.toml's extras.
import email
import sys
import tomllib
import zipfile

with open(sys.argv[1], "rb") as pyproject:
    extras = tomllib.load(pyproject)["project"]["optional-dependencies"]
tree, sdist = (zipfile.ZipFile(path) for path in sys.argv[2:])
def files(wheel):
    return {name: wheel.read(name) for name in wheel.namelist() if not name.endswith((".so", "RECORD"))}
names = (sorted(tree.namelist()), sorted(sdist.namelist()))
if names[0] != names[1] or files(tree) != files(sdist):
    sys.exit(f"the wheels from the tree and from the sdist differ:\n{names[0]}\n{names[1]}")
metadata = email.message_from_bytes(next(data for name, data in files(sdist).items() if name.endswith("/METADATA")))
wanted = {(extra, requirement) for extra, requirements in extras.items() for requirement in requirements}
given = {(requirement.split('extra == "')[1].rstrip('"'), requirement.split(";")[0])
         for requirement in metadata.get_all("Requires-Dist", []) if "extra ==" in requirement}
if set(metadata.get_all("Provides-Extra", [])) != set(extras) or given != wanted:
    sys.exit(f"the wheel's extras are not pyproject.toml's:\n{metadata}")
PY
"$venv_python" -m pip install "${pip_offline[@]}" "$work/dist"/quillmarsh-*.tar.gz

cd "$work"
QUILLMARSH_PROGRAM=$program QMSHGREP_PROGRAM=$qmshgrep "$venv_python" -m pytest -p no:cacheprovider -q "$python_folder/tests"
# Dask's tests as Debian installs them, unmodified, with the codec given to them by dask_own/.
dask_tests=$("$venv_python" -c 'import dask.bytes, os; print(os.path.join(os.path.dirname(dask.bytes.__file__), "tests"))')
"$venv_python" -m pytest -p no:cacheprovider -q "$python_folder/tests/dask_own" \
    "$dask_tests/test_local.py" "$dask_tests/test_compression.py"
