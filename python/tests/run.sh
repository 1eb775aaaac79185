#!/usr/bin/env bash
# Installs the Python package the way a user installs it offline (pip, no build isolation, no
# index) into a new virtual environment of the system's Python with its Debian packages, and runs
# the package's tests against the built program.
#
#   run.sh BUILD_DIR QUILLMARSH_PROGRAM
set -euo pipefail
build=$(realpath "$1")
program=$(realpath "$2")
python_folder=$(cd "$(dirname "$0")/.." && pwd)
python=${QUILLMARSH_PYTHON:-/usr/bin/python3}
[[ -x $python ]] || python=$(command -v python3)

missing=()
for module in venv pytest numpy pandas fsspec dask distributed pybind11; do
    "$python" -c "import $module" 2>/dev/null || missing+=("$module")
done
if ((${#missing[@]})); then
    echo "$python lacks ${missing[*]}: apt-get install python3-dev python3-venv pybind11-dev python3-pybind11" \
         "python3-pytest python3-numpy python3-pandas python3-fsspec python3-dask python3-distributed" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" -m venv --system-site-packages "$work/venv"
QUILLMARSH_PYTHON_BUILD_DIR=$build/python-package CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} \
    "$work/venv/bin/python" -m pip install --quiet --no-build-isolation --no-index "$python_folder"
cd "$work"
QUILLMARSH_PROGRAM=$program "$work/venv/bin/python" -m pytest -p no:cacheprovider -q "$python_folder/tests"
