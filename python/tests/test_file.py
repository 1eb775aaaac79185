"""quillmarsh.open and QmshFile against the standard library's io semantics and the program's bytes."""

import gzip
import io
import os

import numpy
import pytest

import quillmarsh
from conftest import case, program_stream

TEXT = "text 2 MB"


@pytest.fixture
def text_file(tmp_path, program):
    """A file the program compressed, of a text that spans several of the reader's pieces."""
    path = tmp_path / "text.QMSH"
    path.write_bytes(program_stream(TEXT, "c"))
    return path


class Recorder(io.RawIOBase):
    """A file object that records the sizes its reader asks for and its writer is given."""

    def __init__(self, data=b""):
        self.inner = io.BytesIO(data)
        self.reads, self.writes = [], []

    def readable(self):
        return True

    def writable(self):
        return True

    def read(self, size=-1):
        self.reads.append(size)
        return self.inner.read(size)

    def write(self, data):
        self.writes.append(len(data))
        return self.inner.write(data)


# Each script runs on the QMSH file and on io.BytesIO of the decoded text; every call must give
# the same result.
SCRIPTS = [
    [("read", 10), ("read", 0), ("readline",), ("readline", 5), ("readline", 0), ("tell",), ("read", -1), ("read",)],
    [("read", 300_000), ("tell",), ("seek", 20), ("read", 7), ("seek", -3, io.SEEK_CUR), ("read", 100_000)],
    [("seek", 150_000), ("readline",), ("seek", 1000), ("readline", -1), ("read", None), ("readline",), ("tell",)],
    [("readinto", 70_000), ("readinto", 300_000), ("readinto", 10), ("tell",)],
    [("readlines",), ("read",), ("seek", 0), ("read", 12)],
    [("read", 199_999), ("read", 5), ("read", 5), ("seek", 0, io.SEEK_CUR), ("tell",)],
]


def play(file, script):
    results = []
    for name, *arguments in script:
        if name == "readinto":
            buffer = bytearray(arguments[0])
            count = file.readinto(buffer)
            results.append((count, bytes(buffer[:count])))
        else:
            results.append(getattr(file, name)(*arguments))
    return results


@pytest.mark.parametrize("script", SCRIPTS, ids=[f"script{n}" for n in range(len(SCRIPTS))])
def test_reading_follows_io_semantics(text_file, script):
    with quillmarsh.open(text_file) as qmsh:
        assert play(qmsh, script) == play(io.BytesIO(case(TEXT)), script)


def test_iteration_read1_and_peek(text_file):
    lines = io.BytesIO(case(TEXT)).readlines()
    with quillmarsh.open(text_file, "rb") as qmsh:
        assert list(qmsh) == lines
    with quillmarsh.open(text_file, "rb") as qmsh:
        ahead = qmsh.peek()
        assert ahead and case(TEXT).startswith(ahead) and qmsh.tell() == 0
        pieces = []
        while piece := qmsh.read1(50_000):
            assert len(piece) <= 50_000
            pieces.append(piece)
        assert b"".join(pieces) == case(TEXT) and qmsh.read1() == b"" and qmsh.peek() == b""


def test_seek_past_the_end_stops_at_the_end_as_gzip_does(text_file, tmp_path):
    gzip_path = tmp_path / "text.gz"
    gzip_path.write_bytes(gzip.compress(case(TEXT)))
    with quillmarsh.open(text_file) as qmsh, gzip.open(gzip_path) as gz:
        assert qmsh.seek(10**9) == gz.seek(10**9) == len(case(TEXT))
        assert qmsh.read() == gz.read() == b""
        assert qmsh.seek(5) == 5 and qmsh.read(3) == case(TEXT)[5:8]


def test_the_file_object_and_its_attributes(text_file, tmp_path):
    qmsh = quillmarsh.open(text_file)
    assert isinstance(qmsh, io.BufferedIOBase) and isinstance(qmsh, quillmarsh.QmshFile)
    assert (qmsh.name, qmsh.mode, qmsh.closed) == (str(text_file), "rb", False)
    assert (qmsh.readable(), qmsh.writable(), qmsh.seekable()) == (True, False, True)
    assert qmsh.fileno() >= 0
    with pytest.raises(io.UnsupportedOperation):
        qmsh.write(b"x")
    with pytest.raises(io.UnsupportedOperation):
        qmsh.seek(0, io.SEEK_END)
    qmsh.close()
    qmsh.close()
    assert qmsh.closed
    for call in (qmsh.read, qmsh.readline, qmsh.tell, qmsh.readable, lambda: qmsh.seek(0), lambda: list(qmsh)):
        with pytest.raises(ValueError):
            call()

    with quillmarsh.open(tmp_path / "new.QMSH", "wb") as writer:
        assert (writer.mode, writer.readable(), writer.writable(), writer.seekable()) == ("wb", False, True, False)
        with pytest.raises(io.UnsupportedOperation):
            writer.read()
        with pytest.raises(io.UnsupportedOperation):
            writer.seek(0)
        assert writer.write(b"abc") == 3 and writer.tell() == 3
    assert writer.closed


def test_a_given_file_object_is_used_in_place_and_left_open():
    stream = program_stream(TEXT, "c")
    source = io.BytesIO(b"header" + stream)
    source.seek(6)
    with quillmarsh.open(source) as qmsh:
        assert qmsh.read(10) == case(TEXT)[:10]
        qmsh.seek(2)  # backward: decodes again from where the stream began
        assert qmsh.read() == case(TEXT)[2:]
    assert not source.closed

    target = io.BytesIO()
    with quillmarsh.open(target, "wb") as qmsh:
        qmsh.write(case(TEXT))
    assert not target.closed and target.getvalue() == stream


def test_a_backward_seek_needs_a_seekable_file():
    recorder = Recorder(program_stream(TEXT, "c"))
    recorder.seekable = lambda: False
    with quillmarsh.open(recorder) as qmsh:
        assert not qmsh.seekable()
        qmsh.read(1000)
        assert qmsh.seek(2000) == 2000  # forward: decoding on
        with pytest.raises(io.UnsupportedOperation):
            qmsh.seek(10)


@pytest.mark.parametrize("piece", [1, 7, 64 << 10, 40 << 20])
def test_writing_gives_the_program_bytes(tmp_path, program, piece):
    name = "one block and one byte" if piece > 7 else TEXT
    data = case(name)
    path = tmp_path / "out.QMSH"
    with quillmarsh.open(path, "wb") as qmsh:
        view = memoryview(data)
        for start in range(0, len(data), piece):
            assert qmsh.write(view[start : start + piece]) == len(view[start : start + piece])
        assert qmsh.tell() == len(data)
    assert path.read_bytes() == program_stream(name, "c")


def test_writing_with_options_and_any_buffer(tmp_path, program):
    data = case(TEXT)
    path = tmp_path / "near.QMSH"
    with quillmarsh.open(path, "xb", near_distance=True, threads=2) as qmsh:
        array = numpy.frombuffer(data, dtype=numpy.int32)
        assert qmsh.write(array) == len(data)
    assert path.read_bytes() == program_stream(TEXT, "C")
    with pytest.raises(FileExistsError):
        quillmarsh.open(path, "xb")
    with pytest.raises(FileExistsError):
        quillmarsh.open(path, "xt")
    assert path.read_bytes() == program_stream(TEXT, "C")


def test_writing_holds_one_block_at_a_time():
    """A 40 MiB write reaches the file block by block, not at close."""
    data = case("several blocks")
    recorder = Recorder()
    qmsh = quillmarsh.open(recorder, "wb")
    qmsh.write(data)
    written_before_close = sum(recorder.writes)
    qmsh.close()
    assert len(recorder.writes) >= 3
    assert max(recorder.writes) <= 17 << 20
    assert written_before_close >= sum(recorder.writes) // 2
    assert recorder.inner.getvalue() == program_stream("several blocks", "c")


def test_reading_holds_one_piece_at_a_time():
    recorder = Recorder(program_stream("one block and one byte", "c"))
    with quillmarsh.open(recorder) as qmsh:
        total = 0
        while data := qmsh.read(1 << 20):
            total += len(data)
    assert total == len(case("one block and one byte"))
    assert len(recorder.reads) > 20 and max(recorder.reads) <= 128 << 10


def test_text_modes(tmp_path):
    path = tmp_path / "notes.txt.QMSH"
    lines = ["héron, reed\n", "ledger\r\n", "fen ✓\n"] * 1000
    with quillmarsh.open(path, "wt", encoding="utf-8", newline="") as text:
        assert isinstance(text, io.TextIOWrapper)
        text.writelines(lines)
    assert quillmarsh.decompress(path.read_bytes()) == "".join(lines).encode()
    with quillmarsh.open(path, "rt", encoding="utf-8", newline="") as text:
        assert text.readlines() == lines
    with quillmarsh.open(path, "rt", encoding="utf-8") as text:
        assert text.read() == "".join(lines).replace("\r\n", "\n")
    with quillmarsh.open(path, "rt", encoding="ascii", errors="replace") as text:
        assert "\ufffd" in text.readline()


def test_text_wrapper_line_by_line_over_several_blocks(tmp_path, program):
    data = case("one block and one byte")
    path = tmp_path / "big.QMSH"
    path.write_bytes(program_stream("one block and one byte", "c"))
    expected = data.decode("ascii").splitlines(keepends=True)
    count = 0
    with io.TextIOWrapper(quillmarsh.open(path, "rb"), encoding="ascii") as text:
        for count, line in enumerate(text, 1):
            if line != expected[count - 1]:
                pytest.fail(f"line {count}: {line!r} instead of {expected[count - 1]!r}")
    assert count == len(expected) > 100_000


def test_a_truncated_file_raises_with_its_complete_part(tmp_path):
    stream = program_stream(TEXT, "c")
    cut = stream[:-1]
    with pytest.raises(quillmarsh.TruncatedError) as whole:
        quillmarsh.decompress(cut)
    complete = whole.value.data
    assert case(TEXT).startswith(complete) and len(complete) < len(case(TEXT))
    path = tmp_path / "cut.QMSH"
    path.write_bytes(cut)

    with quillmarsh.open(path) as qmsh:
        with pytest.raises(quillmarsh.TruncatedError) as error:
            qmsh.read()
        assert error.value.data == complete and qmsh.tell() == len(complete)

    with quillmarsh.open(path) as qmsh:
        pieces = []
        with pytest.raises(quillmarsh.TruncatedError) as error:
            while True:
                pieces.append(qmsh.read(4096))
        assert b"".join(pieces) + error.value.data == complete
        with pytest.raises(EOFError):  # and so on, at every read past the cut
            qmsh.read(1)

    with quillmarsh.open(path, "rt", encoding="ascii") as text:
        with pytest.raises(quillmarsh.TruncatedError):
            for _ in text:
                pass


@pytest.mark.parametrize(
    "arguments,error,words",
    [
        (("ab",), ValueError, "append"),
        (("a",), ValueError, "append"),
        (("at",), ValueError, "append"),
        (("r+b",), ValueError, "mode"),
        (("rw",), ValueError, "mode"),
        (("rbt",), ValueError, "mode"),
        ((5,), TypeError, "mode"),
    ],
)
def test_modes_refused(tmp_path, arguments, error, words):
    path = tmp_path / "never.QMSH"
    with pytest.raises(error, match=words):
        quillmarsh.open(path, *arguments)
    with pytest.raises(error, match=words):
        quillmarsh.QmshFile(path, *arguments)
    assert not path.exists()


def test_arguments_refused(tmp_path):
    path = tmp_path / "x.QMSH"
    for keyword in ("encoding", "errors", "newline"):
        with pytest.raises(ValueError, match=keyword):
            quillmarsh.open(path, "wb", **{keyword: "utf-8" if keyword != "newline" else ""})
    with pytest.raises(TypeError, match="file"):
        quillmarsh.open(123)
    with pytest.raises(TypeError, match="threads"):
        quillmarsh.open(path, "wb", threads="2")
    with pytest.raises(ValueError, match="threads"):
        quillmarsh.open(path, "wb", threads=-1)
    with pytest.raises(TypeError, match="near_distance"):
        quillmarsh.open(path, "wb", near_distance="yes")
    assert not path.exists()
    path.write_bytes(b"kept")
    for mode in ("wb", "rb"):
        with pytest.raises(ValueError, match="threads must be 0"):
            quillmarsh.open(path, mode, threads=-1)
    assert path.read_bytes() == b"kept"
    path.unlink()
    with quillmarsh.open(path, "wb") as qmsh:
        with pytest.raises(TypeError, match="data"):
            qmsh.write("text")
    assert path.read_bytes() == b""
    assert os.path.getsize(path) == 0
