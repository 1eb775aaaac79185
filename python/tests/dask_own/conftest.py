"""Dask's own tests of compressed byte sources, as Debian installs them, run against the QMSH codec.

run.sh points pytest at this folder and at dask/bytes/tests/test_local.py and test_compression.py
of the installed Dask, unmodified. They take every compression that fsspec knows (importing
quillmarsh registers "qmsh", before they are collected) and skip each one for which
dask.bytes.utils.compress has no compressor: this file gives it ours. It then insists that the qmsh
cases of each of those tests ran and passed, since a skip would hide a codec that Dask no longer
reaches.
"""

import pathlib

import dask.bytes
from dask.bytes.utils import compress

import quillmarsh

compress["qmsh"] = quillmarsh.compress

DASK_TESTS = pathlib.Path(dask.bytes.__file__).resolve().parent / "tests"
# Dask's tests that take each compression in turn.
TESTS_OF_EACH_COMPRESSION = {"test_files", "test_compression", "test_open_files_compression"}


class QmshCases:
    """Follows the qmsh cases of Dask's tests. A plugin of the session rather than hooks of this
    file, whose test hooks pytest calls only for the tests under this folder."""

    def __init__(self):
        self.cases = {}  # node id: None until its test has run, then whether every phase passed
        self.dask_collected = False

    def pytest_collection_finish(self, session):
        for item in session.items:
            if DASK_TESTS in item.path.resolve().parents:
                self.dask_collected = True
                if "qmsh" in item.name:
                    self.cases[item.nodeid] = None

    def pytest_runtest_logreport(self, report):
        if report.nodeid not in self.cases:
            return
        if not report.passed:
            self.cases[report.nodeid] = False
        elif report.when == "call" and self.cases[report.nodeid] is None:
            self.cases[report.nodeid] = True

    def pytest_sessionfinish(self, session):
        if not self.dask_collected:
            return  # a run of the package's own tests, which collects this folder too
        passed = {nodeid.split("::")[-1].split("[")[0] for nodeid, ok in self.cases.items() if ok}
        missing = TESTS_OF_EACH_COMPRESSION - passed
        if missing:
            print(f"\nDask's tests did not pass a qmsh case of: {', '.join(sorted(missing))}")
            session.exitstatus = 1


def pytest_configure(config):
    # Dask's own configuration, which Debian does not install, declares the mark.
    config.addinivalue_line("markers", "slow: a slow test of Dask's")
    config.pluginmanager.register(QmshCases(), "quillmarsh-qmsh-cases")
