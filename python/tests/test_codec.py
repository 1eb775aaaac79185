"""The one-shot and streaming calls against the program's own output bytes."""

import random
import sys
import threading

import numpy
import pytest

import quillmarsh
from conftest import SMALL_CASES, case, program_stream

THREADS = [1, 2, 3, 0]  # 0: one per processor
MODES = [("c", False), ("C", True)]


def pieces(data, size):
    view = memoryview(data)
    return [view[start : start + size] for start in range(0, len(data), size)]


def test_installed_package_is_tested():
    """The tests run on the installed package, with its compiled module, not on the source."""
    assert "site-packages" in quillmarsh.__file__ or "dist-packages" in quillmarsh.__file__
    assert quillmarsh.library_version.count(".") == 2
    assert quillmarsh.library_version_number // 10000 == int(quillmarsh.library_version.split(".")[0])
    assert quillmarsh.__version__


@pytest.mark.parametrize("mode,near_distance", MODES)
@pytest.mark.parametrize("name", SMALL_CASES + ["one block and one byte"])
@pytest.mark.parametrize("threads", THREADS)
def test_compress_gives_the_program_bytes(program, name, mode, near_distance, threads):
    data = case(name)
    stream = quillmarsh.compress(data, near_distance=near_distance, threads=threads)
    assert stream == program_stream(name, mode)
    assert quillmarsh.decompressed_size(stream) == len(data)
    assert quillmarsh.decompress(stream) == data


@pytest.mark.parametrize("mode,near_distance,threads", [("c", False, 3), ("c", False, 0), ("C", True, 0)])
def test_compress_several_blocks(program, mode, near_distance, threads):
    data = case("several blocks")
    stream = quillmarsh.compress(data, near_distance=near_distance, threads=threads)
    assert stream == program_stream("several blocks", mode)
    assert quillmarsh.decompress(stream) == data


@pytest.mark.parametrize(
    "name,piece_sizes",
    [(name, [1, 7, 64 << 10]) for name in SMALL_CASES if len(case(name)) <= 300_000]
    + [(name, [64 << 10]) for name in ["runs 3 MB", "one block and one byte"]],
)
@pytest.mark.parametrize("threads", [1, 3, 0])
def test_streaming_in_pieces(program, name, piece_sizes, threads):
    data = case(name)
    expected = program_stream(name, "c")
    for size in piece_sizes:
        compressor = quillmarsh.Compressor(threads=threads)
        stream = b"".join(compressor.compress(piece) for piece in pieces(data, size)) + compressor.flush()
        assert stream == expected, f"pieces of {size} bytes"
        counters = compressor.counters
        assert (counters.input_size, counters.output_size) == (len(data), len(expected))

        decompressor = quillmarsh.Decompressor()
        decoded = b"".join(decompressor.decompress(piece) for piece in pieces(stream, size)) + decompressor.flush()
        assert decoded == data, f"pieces of {size} bytes"
        assert decompressor.output_size == len(data) and not decompressor.inside_token


def test_pieces_split_anywhere(program):
    """Random cuts, inside tokens too, on both sides, over several blocks."""
    data = case("several blocks")
    rng = random.Random(17)
    cuts = sorted(rng.sample(range(1, len(data)), 300))
    compressor = quillmarsh.Compressor()
    stream = b"".join(compressor.compress(data[a:b]) for a, b in zip([0] + cuts, cuts + [len(data)]))
    stream += compressor.flush()
    assert stream == program_stream("several blocks", "c")
    cuts = sorted(rng.sample(range(1, len(stream)), 3000))
    decompressor = quillmarsh.Decompressor()
    decoded = b"".join(decompressor.decompress(stream[a:b]) for a, b in zip([0] + cuts, cuts + [len(stream)]))
    assert decoded + decompressor.flush() == data


@pytest.mark.parametrize("threads", [1, 2, 3])
def test_compressor_runs_on_the_threads_asked_for(threads):
    compressor = quillmarsh.Compressor(threads=threads)
    assert compressor.threads == threads
    compressor.flush()
    assert compressor.threads == threads and compressor.finished


def test_default_threads_are_one_per_processor():
    processors = len(__import__("os").sched_getaffinity(0))
    assert quillmarsh.Compressor().threads == min(processors, quillmarsh.Compressor(threads=100000).threads)


def test_counters_are_the_report_counters():
    data = case("text 200 KB")
    compressor = quillmarsh.Compressor(threads=1)
    stream = compressor.compress(data) + compressor.flush()
    counters = compressor.counters
    assert counters.input_size == len(data) and counters.output_size == len(stream)
    # Every match token is counted once in its distance class.
    assert counters.distance1 + counters.distance2 + counters.distance3 == count_matches(stream)
    assert counters.distance1 > 0 and counters.distance2 > 0
    assert counters.cut_offs >= 0 and len(counters.hash_breaks) == 2
    assert "Counters(input_size=200000" in repr(counters)


def count_matches(stream):
    """The match tokens of a stream, by a plain walk of the token headers."""
    matches = 0
    at = 0
    while at < len(stream):
        header = stream[at]
        if header < 0x40:
            at += 1 + header + 1
        else:
            matches += 1
            at += 2 if header < 0x80 else 3 if header < 0xC0 else 4
    return matches


BUFFERS = [
    bytes,
    bytearray,
    memoryview,
    lambda data: memoryview(b"-" + data)[1:],
    lambda data: numpy.frombuffer(data, dtype=numpy.uint8).copy(),
    lambda data: numpy.frombuffer(data + bytes(-len(data) % 4), dtype=numpy.int32).copy(),
]


@pytest.mark.parametrize("make", BUFFERS)
def test_any_buffer_protocol_object(make):
    data = make(case("sample"))
    raw = bytes(memoryview(data).cast("B"))
    stream = quillmarsh.compress(raw)
    assert quillmarsh.compress(data) == stream
    compressor = quillmarsh.Compressor(threads=1)
    assert compressor.compress(data) + compressor.flush() == stream


@pytest.mark.parametrize("make", BUFFERS[:-1])
def test_any_buffer_protocol_stream(make):
    data = case("sample")
    stream = make(quillmarsh.compress(data))
    assert quillmarsh.decompressed_size(stream) == len(data)
    assert quillmarsh.decompress(stream) == data
    decompressor = quillmarsh.Decompressor()
    assert decompressor.decompress(stream) + decompressor.flush() == data


def test_gil_is_released_while_compressing():
    """Another Python thread runs while the library compresses and decompresses."""
    data = case("runs 3 MB") + case("text 200 KB") * 4
    stream = quillmarsh.compress(data)
    for work in (lambda: quillmarsh.compress(data, threads=1), lambda: quillmarsh.decompress(stream * 8)):
        inside = threading.Event()
        done = threading.Event()
        ticks = 0

        def run():
            inside.set()
            work()
            done.set()

        worker = threading.Thread(target=run)
        sys.setswitchinterval(0.0005)
        try:
            worker.start()
            inside.wait()
            while not done.is_set():
                ticks += 1
            worker.join()
        finally:
            sys.setswitchinterval(0.005)
        assert ticks > 1000


def test_several_python_threads_compress_at_once(program):
    names = ["text 200 KB", "runs 3 MB", "random 30 KB", "sample"]
    results = {}

    def run(name):
        compressor = quillmarsh.Compressor(threads=2)
        stream = b"".join(compressor.compress(piece) for piece in pieces(case(name), 4096)) + compressor.flush()
        results[name] = (quillmarsh.compress(case(name), threads=1), stream, quillmarsh.decompress(stream))

    workers = [threading.Thread(target=run, args=(name,)) for name in names]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    for name in names:
        assert results[name] == (program_stream(name, "c"), program_stream(name, "c"), case(name))


def test_one_object_from_two_threads():
    """Calls on one decompressor from two threads take turns instead of racing in the library."""
    stream = quillmarsh.compress(case("runs 3 MB"))
    decompressor = quillmarsh.Decompressor()
    sizes = []

    def poll():
        for _ in range(2000):
            sizes.append(decompressor.output_size)

    poller = threading.Thread(target=poll)
    poller.start()
    decoded = b"".join(decompressor.decompress(piece) for piece in pieces(stream, 4096)) + decompressor.flush()
    poller.join()
    assert decoded == case("runs 3 MB")
    assert sizes == sorted(sizes) and sizes[-1] <= len(decoded)


@pytest.mark.parametrize("name", ["several blocks", "one block and one byte", "text 2 MB"])
def test_results_larger_than_the_first_guess(program, name):
    """One-shot decoding grows its result past four times the stream (with the page prefaulter
    running, from 8 MiB of result on), and a streaming call that decodes more than the decoder's
    kept pieces copies the older ones aside."""
    data = case(name)
    stream = program_stream(name, "c")
    assert quillmarsh.decompress(stream) == data
    if name != "text 2 MB":
        assert len(data) > 4 * len(stream) + 4096 and 4 * len(stream) >= 8 << 20
    whole = quillmarsh.Decompressor()
    first = whole.decompress(stream)
    assert first + whole.flush() == data
    assert len(first) > 8 << 20 or name == "text 2 MB"  # more than the 8 kept pieces of 1 MiB
    for size in (4 << 20, 1 << 20):
        decompressor = quillmarsh.Decompressor()
        decoded = [decompressor.decompress(piece) for piece in pieces(stream, size)]
        assert b"".join(decoded) + decompressor.flush() == data, f"pieces of {size} bytes"
