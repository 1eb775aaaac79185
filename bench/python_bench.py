"""The Python package against the C library's own calls and against the lz4, zstandard and gzip
modules, in one process, on one text: interleaved rounds, medians of wall time. Its search,
quillmarsh.grep over the QMSH file, runs against Python's re over the lines of lz4.frame.open(...)
of the same text (a fixed string and a regular expression ignoring case, each counting the lines).

    python_bench.py TEXT LIBRARY [RUNS [TAR]]

LIBRARY is the shared libquillmarsh (build/bench/lib/libquillmarsh.so.1), called through ctypes with
the same calls a C program makes: qmsh_compress into a fresh buffer of qmsh_compress_bound bytes;
the linear decompressor into a fresh buffer of four times the stream, grown when too small (the
binding's own calls), and qmsh_decompressed_size then qmsh_decompress into a buffer of that size. The package is
the one installed for the Python that runs this (Debian's python3-lz4 and python3-zstandard give
the peers). Every result is checked once against the text before the timing.

With TAR (a large file, such as the kernel tar), it also times a seek to the middle of TAR and a
read of 4096 bytes there, each on a file opened anew: a stream written with independent pieces
(independent=True, as qmsh --independent writes it), which decodes from the piece that holds the
middle, against one written as one stream, which decodes from its start, and lz4.frame.open.
"""

import ctypes
import gzip
import os
import re
import statistics
import sys
import tempfile
import time

import lz4.frame
import numpy
import zstandard

import quillmarsh


class Options(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_size_t), ("near_distance", ctypes.c_int), ("threads", ctypes.c_uint)]


def c_library(path):
    library = ctypes.CDLL(path)
    library.qmsh_compress_bound.restype = ctypes.c_size_t
    library.qmsh_compress_bound.argtypes = [ctypes.c_size_t]
    library.qmsh_compress.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p, ctypes.c_size_t,
                                      ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(Options)]
    library.qmsh_decompressed_size.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_uint64)]
    library.qmsh_decompress.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p, ctypes.c_size_t,
                                        ctypes.POINTER(ctypes.c_size_t)]
    library.qmsh_compress_options_init.argtypes = [ctypes.POINTER(Options)]
    library.qmsh_linear_decompressor_create.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
    library.qmsh_linear_decompressor_write.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                                       ctypes.POINTER(ctypes.c_size_t), ctypes.c_void_p,
                                                       ctypes.c_size_t, ctypes.POINTER(ctypes.c_size_t)]
    library.qmsh_linear_decompressor_free.argtypes = [ctypes.c_void_p]
    return library


def c_compress(library, data, threads):
    options = Options()
    library.qmsh_compress_options_init(ctypes.byref(options))
    options.threads = threads
    bound = library.qmsh_compress_bound(len(data))
    output = numpy.empty(bound, dtype=numpy.uint8)
    size = ctypes.c_size_t()
    status = library.qmsh_compress(data, len(data), output.ctypes.data, bound, ctypes.byref(size), ctypes.byref(options))
    assert status == 0, status
    return output[: size.value]


def c_decompress(library, stream):
    size = ctypes.c_uint64()
    library.qmsh_decompressed_size(stream, len(stream), ctypes.byref(size))
    output = numpy.empty(size.value, dtype=numpy.uint8)
    produced = ctypes.c_size_t()
    status = library.qmsh_decompress(stream, len(stream), output.ctypes.data, size.value, ctypes.byref(produced))
    assert status == 0, status
    return output


def c_linear_decompress(library, stream):
    """The binding's own calls: one pass into a buffer of four times the stream, grown if need be."""
    handle = ctypes.c_void_p()
    library.qmsh_linear_decompressor_create(ctypes.byref(handle))
    output = numpy.empty(4 * len(stream) + 4096, dtype=numpy.uint8)
    consumed, produced = ctypes.c_size_t(), ctypes.c_size_t()
    at = 0
    while True:
        status = library.qmsh_linear_decompressor_write(handle, ctypes.c_char_p(stream[at:]) if at else stream,
                                                        len(stream) - at, ctypes.byref(consumed),
                                                        output.ctypes.data, len(output), ctypes.byref(produced))
        at += consumed.value
        if status != 3:
            break
        grown = numpy.empty(2 * len(output), dtype=numpy.uint8)
        grown[: produced.value] = output[: produced.value]
        output = grown
    library.qmsh_linear_decompressor_free(handle)
    assert status == 0, status
    return output[: produced.value]


def read_file(opener, path):
    with opener(path) as source:
        return source.read()


# The searches: a literal, and a regular expression ignoring case, as grep -c -F and -c -i -E.
LITERAL = "spinlock"
EXPRESSION = r"spin_(un)?lock\("


def grep_count(path, pattern, **options):
    return sum(1 for _ in quillmarsh.grep(path, pattern, **options))


def re_count(path, pattern):
    with lz4.frame.open(path) as lines:
        return sum(1 for line in lines if pattern.search(line))


def seek_and_read(opener, path, middle):
    with opener(path) as source:
        source.seek(middle)
        return source.read(4096)


def seek_rows(tar_path, runs, processors):
    """The seek to the middle of the tar, by each kind of file: its table."""
    data = open(tar_path, "rb").read()
    middle = len(data) // 2
    folder = tempfile.mkdtemp()
    paths = {name: os.path.join(folder, name) for name in ("independent.QMSH", "one.QMSH", "tar.lz4")}
    for name, stream in [("independent.QMSH", quillmarsh.compress(data, independent=True)),
                         ("one.QMSH", quillmarsh.compress(data)), ("tar.lz4", lz4.frame.compress(data))]:
        with open(paths[name], "wb") as target:
            target.write(stream)
    expected = data[middle : middle + 4096]
    del data
    operations = [
        ("quillmarsh.open, independent pieces", lambda: seek_and_read(quillmarsh.open, paths["independent.QMSH"], middle)),
        ("quillmarsh.open, one stream", lambda: seek_and_read(quillmarsh.open, paths["one.QMSH"], middle)),
        ("lz4.frame.open", lambda: seek_and_read(lz4.frame.open, paths["tar.lz4"], middle)),
    ]
    for name, call in operations:
        assert call() == expected, name
    times = {name: [] for name, _ in operations}
    for _ in range(runs):
        for name, call in operations:
            start = time.perf_counter()
            call()
            times[name].append(time.perf_counter() - start)
    for path in paths.values():
        os.remove(path)
    os.rmdir(folder)
    median = {name: statistics.median(values) for name, values in times.items()}
    first = operations[0][0]
    print()
    print(f"seek({middle:,}) and read(4096) on a file opened anew, {os.path.basename(tar_path)}, {processors} processors, "
          f"medians of {runs} interleaved rounds:")
    print()
    print("| File | Median s | Compared with |")
    print("|---|---|---|")
    for name, _ in operations:
        ratio = f"{median[name] / median[first]:.1f} times {first}" if name != first else ""
        print(f"| {name} | {median[name]:.4f} | {ratio} |")


def main():
    text_path, library_path = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    text = open(text_path, "rb").read()
    library = c_library(library_path)
    processors = len(os.sched_getaffinity(0))
    stream = quillmarsh.compress(text)
    literal = re.compile(re.escape(LITERAL.encode()))
    expression = re.compile(EXPRESSION.encode(), re.I)
    grep_literal, re_literal = f"quillmarsh.grep {LITERAL!r}, fixed_strings", f"re {LITERAL!r} over lz4.frame.open lines"
    grep_expression = f"quillmarsh.grep {EXPRESSION!r}, ignore_case"
    re_expression = f"re {EXPRESSION!r}, re.I, over lz4.frame.open lines"
    search_peers = {grep_literal: re_literal, grep_expression: re_expression}
    lz4_stream = lz4.frame.compress(text, compression_level=9)
    zstd_stream = zstandard.ZstdCompressor(level=3).compress(text)
    gzip_stream = gzip.compress(text, 6)
    folder = tempfile.mkdtemp()
    paths = {}
    for name, data in [("text.QMSH", stream), ("text.lz4", lz4_stream), ("text.zst", zstd_stream), ("text.gz", gzip_stream)]:
        paths[name] = os.path.join(folder, name)
        with open(paths[name], "wb") as target:
            target.write(data)

    operations = [
        (f"quillmarsh.compress, threads={processors}", lambda: quillmarsh.compress(text)),
        (f"C qmsh_compress, threads={processors}", lambda: c_compress(library, text, 0)),
        ("quillmarsh.compress, threads=1", lambda: quillmarsh.compress(text, threads=1)),
        ("C qmsh_compress, threads=1", lambda: c_compress(library, text, 1)),
        ("lz4.frame.compress, level 9", lambda: lz4.frame.compress(text, compression_level=9)),
        ("zstandard compress, level 3", lambda: zstandard.ZstdCompressor(level=3).compress(text)),
        ("gzip.compress, level 6", lambda: gzip.compress(text, 6)),
        ("quillmarsh.decompress", lambda: quillmarsh.decompress(stream)),
        ("C qmsh_linear_decompressor_write", lambda: c_linear_decompress(library, stream)),
        ("C qmsh_decompressed_size + qmsh_decompress", lambda: c_decompress(library, stream)),
        ("lz4.frame.decompress", lambda: lz4.frame.decompress(lz4_stream)),
        ("zstandard decompress", lambda: zstandard.ZstdDecompressor().decompress(zstd_stream)),
        ("gzip.decompress", lambda: gzip.decompress(gzip_stream)),
        ("quillmarsh.open(...).read()", lambda: read_file(quillmarsh.open, paths["text.QMSH"])),
        ("lz4.frame.open(...).read()", lambda: read_file(lz4.frame.open, paths["text.lz4"])),
        ("zstandard.open(...).read()", lambda: read_file(zstandard.open, paths["text.zst"])),
        ("gzip.open(...).read()", lambda: read_file(gzip.open, paths["text.gz"])),
        (grep_literal, lambda: grep_count(paths["text.QMSH"], LITERAL, fixed_strings=True)),
        (re_literal, lambda: re_count(paths["text.lz4"], literal)),
        (grep_expression, lambda: grep_count(paths["text.QMSH"], EXPRESSION, ignore_case=True)),
        (re_expression, lambda: re_count(paths["text.lz4"], expression)),
    ]
    counts = {}
    for name, call in operations:
        result = call()
        expected = stream if "compress," in name and "quillmarsh" in name or name.startswith("C qmsh_compress") else None
        if expected is not None:
            assert bytes(result) == stream, name
        elif "decompress" in name or ".read()" in name:
            assert bytes(result) == text, name
        elif name in search_peers or name in search_peers.values():
            counts[name] = result
        del result
    # Each search counts the same lines as its peer.
    for name, other in search_peers.items():
        assert counts[name] == counts[other], (name, counts[name], counts[other])

    times = {name: [] for name, _ in operations}
    for _ in range(runs):
        for name, call in operations:
            start = time.perf_counter()
            result = call()
            times[name].append(time.perf_counter() - start)
            del result
    median = {name: statistics.median(values) for name, values in times.items()}
    for name in paths.values():
        os.remove(name)
    os.rmdir(folder)

    print(f"Python {sys.version.split()[0]}, quillmarsh {quillmarsh.__version__} (library {quillmarsh.library_version}), "
          f"{len(text):,} bytes of text, {processors} processors, medians of {runs} interleaved rounds:")
    print()
    print("| Call | Median s | Compared with |")
    print("|---|---|---|")
    peer = {
        f"quillmarsh.compress, threads={processors}": f"C qmsh_compress, threads={processors}",
        "quillmarsh.compress, threads=1": "C qmsh_compress, threads=1",
        "lz4.frame.compress, level 9": f"quillmarsh.compress, threads={processors}",
        "zstandard compress, level 3": f"quillmarsh.compress, threads={processors}",
        "gzip.compress, level 6": f"quillmarsh.compress, threads={processors}",
        "quillmarsh.decompress": "C qmsh_linear_decompressor_write",
        "C qmsh_decompressed_size + qmsh_decompress": "C qmsh_linear_decompressor_write",
        "lz4.frame.decompress": "quillmarsh.decompress",
        "zstandard decompress": "quillmarsh.decompress",
        "gzip.decompress": "quillmarsh.decompress",
        "quillmarsh.open(...).read()": "lz4.frame.open(...).read()",
        "zstandard.open(...).read()": "quillmarsh.open(...).read()",
        "gzip.open(...).read()": "quillmarsh.open(...).read()",
        **search_peers,
    }
    for name, _ in operations:
        other = peer.get(name)
        ratio = f"{median[name] / median[other]:.3f} of {other}" if other else ""
        print(f"| {name} | {median[name]:.4f} | {ratio} |")
    print()
    print(f"quillmarsh.open(...).read(): {median['quillmarsh.open(...).read()'] / median['lz4.frame.open(...).read()']:.3f} "
          f"of lz4.frame.open(...).read(), {median['quillmarsh.open(...).read()'] / median['gzip.open(...).read()']:.3f} "
          "of gzip.open(...).read()")
    for name, other in search_peers.items():
        print(f"{name}: {median[name] / median[other]:.3f} of {other} ({counts[name]:,} lines)")
    if len(sys.argv) > 4:
        seek_rows(sys.argv[4], runs, processors)


if __name__ == "__main__":
    main()
