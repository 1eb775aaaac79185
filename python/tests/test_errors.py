"""Errors: truncated, random and oversized inputs, wrong arguments, finished objects."""

import pickle
import random
import subprocess
import sys
import textwrap

import pytest

import quillmarsh
from conftest import case


def decode_both_ways(stream):
    """The one-shot and the streaming decoder's result: (bytes, truncated)."""
    try:
        whole, whole_cut = quillmarsh.decompress(stream), False
    except quillmarsh.TruncatedError as error:
        whole, whole_cut = error.data, True
    decompressor = quillmarsh.Decompressor()
    parts = [decompressor.decompress(stream[at : at + 61]) for at in range(0, len(stream), 61)]
    try:
        parts.append(decompressor.flush())
        streamed_cut = False
    except quillmarsh.TruncatedError as error:
        parts.append(error.data)
        streamed_cut = True
    assert decompressor.inside_token == streamed_cut
    assert (b"".join(parts), streamed_cut) == (whole, whole_cut)
    return whole, whole_cut


def test_every_cut_of_a_stream_decodes_its_complete_part():
    data = case("sample")
    stream = quillmarsh.compress(data)
    cuts = 0
    for end in range(len(stream)):
        decoded, cut = decode_both_ways(stream[:end])
        assert data.startswith(decoded)
        try:
            size = quillmarsh.decompressed_size(stream[:end])
            assert not cut and size == len(decoded)
        except quillmarsh.TruncatedError as error:
            assert cut and error.size == len(decoded) and error.data is None
            cuts += 1
    assert cuts > len(stream) // 2  # most cuts fall inside a token


def test_random_bytes_never_crash():
    rng = random.Random(23)
    for _ in range(300):
        stream = rng.randbytes(rng.choice((1, 2, 3, 50, 4096, 70_000)))
        decoded, _ = decode_both_ways(stream)
        assert len(decoded) <= 64 * len(stream)


def test_errors_are_the_documented_classes():
    assert issubclass(quillmarsh.TruncatedError, quillmarsh.Error)
    assert issubclass(quillmarsh.TruncatedError, EOFError)
    with pytest.raises(quillmarsh.TruncatedError) as error:
        quillmarsh.decompress(b"\x05abc")
    assert error.value.data == b"abc" and error.value.size == 3
    assert "ends inside a token" in str(error.value)
    copy = pickle.loads(pickle.dumps(error.value))
    assert (type(copy), copy.data, copy.size, str(copy)) == (quillmarsh.TruncatedError, b"abc", 3, str(error.value))


OVERSIZED = textwrap.dedent(
    """
    import resource, sys
    import quillmarsh
    limit = 700 << 20
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    # 48 MiB of matches of 64 bytes each: a stream that decodes to 1 GiB.
    stream = bytes([0xBF, 0, 0]) * (16 << 20)
    assert quillmarsh.decompressed_size(stream) == 1 << 30
    for name, call in [
        ("decompress", lambda: quillmarsh.decompress(stream)),
        ("compress", lambda: quillmarsh.compress(b"x")),
        ("Compressor", lambda: quillmarsh.Compressor()),
    ]:
        try:
            call()
            print(name, "no error")
        except MemoryError:
            print(name, "MemoryError")
    decompressor = quillmarsh.Decompressor()
    print("streaming", len(decompressor.decompress(stream[: 3 << 20])) + len(decompressor.flush()))
    """
)


def test_oversized_input_raises_memory_error():
    """Under an address-space limit, what does not fit raises MemoryError and the interpreter lives."""
    result = subprocess.run([sys.executable, "-c", OVERSIZED], capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split("\n") == [
        "decompress MemoryError",
        "compress MemoryError",
        "Compressor MemoryError",
        f"streaming {(1 << 20) * 64}",
        "",
    ]


@pytest.mark.parametrize(
    "call,error,words",
    [
        (lambda: quillmarsh.compress("text"), TypeError, "data must be a bytes-like object"),
        (lambda: quillmarsh.compress(None), TypeError, "data"),
        (lambda: quillmarsh.compress(memoryview(bytes(8))[::2]), TypeError, "contiguous"),
        (lambda: quillmarsh.decompress(12), TypeError, "data"),
        (lambda: quillmarsh.decompressed_size([1, 2]), TypeError, "data"),
        (lambda: quillmarsh.compress(b"x", threads=-1), ValueError, "threads"),
        (lambda: quillmarsh.compress(b"x", threads=1 << 40), ValueError, "threads"),
        (lambda: quillmarsh.compress(b"x", threads=2.0), TypeError, "threads"),
        (lambda: quillmarsh.compress(b"x", threads=True), TypeError, "threads"),
        (lambda: quillmarsh.compress(b"x", near_distance="no"), TypeError, "near_distance"),
        (lambda: quillmarsh.compress(b"x", near_distance=2), ValueError, "near_distance"),
        (lambda: quillmarsh.compress(b"x", 1), TypeError, "compress"),
        (lambda: quillmarsh.Compressor(threads="4"), TypeError, "threads"),
        (lambda: quillmarsh.Compressor(near_distance=None), TypeError, "near_distance"),
        (lambda: quillmarsh.Compressor().compress(3.5), TypeError, "data"),
        (lambda: quillmarsh.Decompressor().decompress("QMSH"), TypeError, "data"),
    ],
)
def test_wrong_arguments_name_the_argument(call, error, words):
    with pytest.raises(error, match=words):
        call()


def test_finished_objects_refuse_further_calls():
    compressor = quillmarsh.Compressor(threads=1)
    compressor.compress(b"abc")
    stream = compressor.flush()
    assert quillmarsh.decompress(stream) == b"abc" and compressor.counters.input_size == 3
    for call in (lambda: compressor.compress(b"x"), compressor.flush):
        with pytest.raises(ValueError, match="already finished"):
            call()
    decompressor = quillmarsh.Decompressor()
    assert decompressor.decompress(stream) + decompressor.flush() == b"abc"
    assert decompressor.finished and decompressor.output_size == 3
    for call in (lambda: decompressor.decompress(stream), decompressor.flush):
        with pytest.raises(ValueError, match="already finished"):
            call()


def test_numbers_that_are_indexes_are_thread_counts():
    import numpy

    assert quillmarsh.compress(b"abcabcabc", threads=numpy.int64(2)) == quillmarsh.compress(b"abcabcabc", threads=1)
    assert quillmarsh.Compressor(threads=numpy.uint8(3)).threads == 3
