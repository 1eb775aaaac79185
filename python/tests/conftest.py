"""Shared inputs of the package's tests, and the program's own compression of them.

The program is QUILLMARSH_PROGRAM, or build/test/src/quillmarsh of the project; the search program
is QMSHGREP_PROGRAM, or build/test/src/qmshgrep/qmshgrep.
"""

import functools
import os
import pathlib
import random
import subprocess
import tempfile

import pytest

PROJECT = pathlib.Path(__file__).resolve().parents[2]
BLOCK = 16 << 20


def program_path():
    path = os.environ.get("QUILLMARSH_PROGRAM") or PROJECT / "build" / "test" / "src" / "quillmarsh"
    return pathlib.Path(path)


@pytest.fixture(scope="session")
def program():
    path = program_path()
    if not path.is_file():
        pytest.fail(f"the program is not at {path}: build it, or set QUILLMARSH_PROGRAM")
    return path


@pytest.fixture(scope="session")
def qmshgrep():
    path = pathlib.Path(os.environ.get("QMSHGREP_PROGRAM") or PROJECT / "build" / "test" / "src" / "qmshgrep" / "qmshgrep")
    if not path.is_file():
        pytest.fail(f"qmshgrep is not at {path}: build it, or set QMSHGREP_PROGRAM")
    return path


WORDS = (
    b"heron reed shallows ledger marsh tide sluice dyke fen willow eel punt lantern quill ink "
    b"almanac weather barometer north east south west morning evening frost thaw mill sail "
    b"bank water level gauge chapter verse keeper ferry bridge lock a the of and to in"
).split()


def text(size, seed):
    """English-like lines of words: matches at every distance, as in a real text."""
    rng = random.Random(seed)
    lines = []
    total = 0
    while total < size:
        line = b" ".join(rng.choices(WORDS, k=rng.randint(3, 14))) + b".\n"
        lines.append(line)
        total += len(line)
    return b"".join(lines)[:size]


def several_blocks(size, seed):
    """A text that repeats a 4 MiB text with changes spread over it, so that matches reach back
    across block boundaries as far as the window goes."""
    base = text(4 << 20, seed)
    rng = random.Random(seed + 1)
    data = bytearray(base * (size // len(base) + 1))[:size]
    for _ in range(size // 512):
        data[rng.randrange(size)] = rng.randrange(256)
    return bytes(data)


def runs(size, seed):
    rng = random.Random(seed)
    pieces = []
    total = 0
    while total < size:
        piece = bytes([rng.randrange(256)]) * rng.choice((1, 3, 70, 5000, 300000))
        pieces.append(piece)
        total += len(piece)
    return b"".join(pieces)[:size]


@functools.lru_cache(maxsize=None)
def case(name):
    """The inputs of the tables, by name."""
    if name == "empty":
        return b""
    if name == "one byte":
        return b"Q"
    if name == "sample":
        return (PROJECT / "samples" / "fenland-almanac.txt").read_bytes()
    if name == "text 200 KB":
        return text(200_000, 7)
    if name == "text 2 MB":
        return text(2_000_000, 9)
    if name == "random 30 KB":
        return random.Random(3).randbytes(30_000)
    if name == "runs 3 MB":
        return runs(3_000_000, 5)
    if name == "one block and one byte":
        return text(BLOCK + 1, 11)
    if name == "several blocks":
        return several_blocks(2 * BLOCK + 1_000_000, 13)
    raise KeyError(name)


SMALL_CASES = ["empty", "one byte", "sample", "text 200 KB", "random 30 KB", "runs 3 MB"]


@functools.lru_cache(maxsize=None)
def program_stream(name, mode):
    """The program's mode c or C output for an input of the tables."""
    with tempfile.TemporaryDirectory() as folder:
        source = pathlib.Path(folder) / "input"
        target = pathlib.Path(folder) / "output.QMSH"
        source.write_bytes(case(name))
        subprocess.run([str(program_path()), mode, str(source), str(target)], check=True, stdout=subprocess.DEVNULL)
        return target.read_bytes()
