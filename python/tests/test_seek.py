"""Seeking a QMSH file by its pieces: quillmarsh.open() decodes from the start of the piece that
holds the target, in a stream of independent pieces, and falls back to the piece before one that
a match reaches out of, so that a stream written as one seeks right as well."""

import io
import random

import pytest

import quillmarsh
from conftest import text

UNIT = 16 << 20


@pytest.fixture(scope="module")
def plain():
    """Two pieces of text and a short third one."""
    return text(UNIT, 41) + text(UNIT, 42) + text(3_000_000, 43)


@pytest.fixture(scope="module")
def independent(plain):
    """The pieces compressed each on its own, one stream after the other."""
    return b"".join(quillmarsh.compress(plain[at : at + UNIT]) for at in range(0, len(plain), UNIT))


@pytest.fixture(scope="module")
def dependent(plain):
    return quillmarsh.compress(plain)


@pytest.fixture(scope="module")
def late_reach():
    """A stream written as one whose second piece begins with 3 MiB of bytes that the text never
    holds, so that its first match reaching before it comes that far into it."""
    first = text(UNIT, 44)
    foreign = random.Random(45).randbytes(3 << 20).translate(bytes(range(128, 256)) * 2)
    data = first + foreign + first[-(2 << 20) :]
    return data, quillmarsh.compress(data)


def test_the_map_and_entered_decompressors(plain, independent, dependent):
    pieces = quillmarsh.map_pieces(independent, threads=3)
    assert [piece[2] for piece in pieces] == [0, UNIT, 2 * UNIT]
    assert pieces[-1][1] == len(independent) and pieces[-1][3] == len(plain)
    for input_begin, input_end, output_begin, output_end in pieces:
        decompressor = quillmarsh.Decompressor(entered=True)
        data = decompressor.decompress(independent[input_begin:input_end]) + decompressor.flush()
        assert data == plain[output_begin:output_end]
    second = quillmarsh.map_pieces(dependent)[1]
    assert second[2] == UNIT
    with pytest.raises(quillmarsh.EntryRefusedError) as refused:
        quillmarsh.Decompressor(entered=True).decompress(dependent[second[0] :])
    assert plain[UNIT:].startswith(refused.value.data)
    # From its start the same piece decodes, wrongly, with zeros for the bytes before it.
    decompressor = quillmarsh.Decompressor()
    assert decompressor.decompress(dependent[second[0] : second[1]]) + decompressor.flush() != plain[UNIT : 2 * UNIT]


def sources(stream):
    """The stream as a path, and as a file object with no descriptor that starts past a prefix."""
    def from_path(tmp_path):
        path = tmp_path / "stream.QMSH"
        path.write_bytes(stream)
        return path

    def from_bytes_io(tmp_path):
        source = io.BytesIO(b"prefix" + stream)
        source.seek(6)
        return source

    return [from_path, from_bytes_io]


# Seeks and reads, each read checked against the plain text; the positions in pieces 2 and 1.
SCRIPT = [
    ("seek", 2 * UNIT + 12345), ("read", 4096),
    ("seek", UNIT + 777), ("read", 1 << 20),
    ("seek", 5), ("read", 100),
    ("seek", UNIT - 1000), ("read", 5000),  # across a piece's start
    ("seek", UNIT), ("read", 3 << 20),  # at a piece's start: its first match comes in the read
    ("seek", -10, io.SEEK_CUR), ("read", 20),
    ("seek", "end"), ("read", 10),
    ("seek", "past"), ("read", 10),
    ("seek", 2 * UNIT + 1), ("read", None),
]


def run_script(qmsh, plain):
    position = 0
    for step in SCRIPT:
        if step[0] == "seek":
            target = {"end": len(plain), "past": len(plain) + 10**6}.get(step[1], step[1])
            whence = step[2] if len(step) > 2 else io.SEEK_SET
            expected = min(position + target if whence == io.SEEK_CUR else target, len(plain))
            assert qmsh.seek(target, whence) == expected == qmsh.tell()
            position = expected
        else:
            got = qmsh.read(step[1])
            expected = plain[position:] if step[1] is None else plain[position : position + step[1]]
            assert got == expected, step
            position += len(got)


@pytest.mark.parametrize("kind", ["independent", "dependent"])
@pytest.mark.parametrize("source_index", [0, 1], ids=["path", "file object"])
def test_seeks_give_the_plain_bytes(kind, source_index, plain, independent, dependent, tmp_path):
    stream = independent if kind == "independent" else dependent
    with quillmarsh.open(sources(stream)[source_index](tmp_path)) as qmsh:
        run_script(qmsh, plain)
        if kind == "dependent":
            assert qmsh._refused == {1, 2}, "the pieces that reach back were tried and refused"
        else:
            assert not qmsh._refused


def test_a_seek_into_a_late_piece_decodes_from_that_piece(plain, independent, dependent, tmp_path):
    path = tmp_path / "stream.QMSH"
    path.write_bytes(independent)
    target = 2 * UNIT + 12345
    with quillmarsh.open(path) as qmsh:
        qmsh.seek(target)
        assert qmsh.read(4096) == plain[target : target + 4096]
        assert qmsh._bytes_decoded < (2 << 20), "decoded from the third piece's start only"
        qmsh.seek(UNIT + 10)
        before = qmsh._bytes_decoded
        assert qmsh.read(10) == plain[UNIT + 10 : UNIT + 20]
        assert qmsh._bytes_decoded - before < (2 << 20), "backward: from the second piece's start"
    path.write_bytes(dependent)
    with quillmarsh.open(path) as qmsh:
        qmsh.seek(target)
        assert qmsh.read(4096) == plain[target : target + 4096]
        assert qmsh._bytes_decoded >= target, "a stream written as one decodes from its start"


def test_a_refusal_late_in_a_piece_comes_during_a_read(late_reach, tmp_path):
    data, stream = late_reach
    path = tmp_path / "stream.QMSH"
    path.write_bytes(stream)
    with quillmarsh.open(path) as qmsh:
        qmsh.seek(UNIT + 100)
        assert qmsh.read(1 << 20) == data[UNIT + 100 : UNIT + 100 + (1 << 20)]
        assert not qmsh._refused and qmsh._bytes_decoded < (3 << 20), "entered at the second piece"
        assert qmsh.read(4 << 20) == data[UNIT + 100 + (1 << 20) : UNIT + 100 + (5 << 20)]
        assert qmsh._refused == {1}
        assert qmsh.read() == data[UNIT + 100 + (5 << 20) :]


def test_a_cut_stream_seeks_and_raises_at_the_cut(plain, independent, tmp_path):
    path = tmp_path / "cut.QMSH"
    path.write_bytes(independent[:-1])
    with quillmarsh.open(path) as qmsh:
        qmsh.seek(2 * UNIT + 5)
        with pytest.raises(quillmarsh.TruncatedError) as cut:
            qmsh.read()
        assert plain[2 * UNIT + 5 :].startswith(cut.value.data) and len(cut.value.data) > 2_000_000
