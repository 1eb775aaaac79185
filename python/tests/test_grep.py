"""quillmarsh.grep and quillmarsh.dask.grep: qmshgrep's engine from Python, against GNU grep on the
decoded text and against qmshgrep --json on the same files."""

import bisect
import io
import json
import os
import pickle
import subprocess
import sys
import threading

import pytest

import quillmarsh
from conftest import case, text

# The lines that grep prints around line `number` (from 1) of `lines`.
def context(lines, number, before, after):
    return tuple(lines[max(0, number - 1 - before) : number - 1]), tuple(lines[number : number + after])


def text_lines(data):
    lines = data.split(b"\n")
    return lines[:-1] if data.endswith(b"\n") else lines


def gnu_grep(data, patterns, *, fixed_strings=False, ignore_case=False, word=False, invert=False, before=0, after=0,
             max_count=None):
    """What GNU grep selects in `data`, as Match objects without a path: its -n -b lines, its -o -b
    matches as the spans, and the context lines around each from the text itself."""
    patterns = [patterns] if isinstance(patterns, (str, bytes)) else patterns
    options = ["-a", "-F" if fixed_strings else "-E"] + ["-i"] * ignore_case + ["-w"] * word
    options += ["-m", str(max_count)] if max_count is not None else []
    for pattern in patterns:
        options += ["-e", pattern if isinstance(pattern, bytes) else pattern.encode()]
    environment = dict(os.environ, LC_ALL="C.UTF-8")

    def run(extra):
        done = subprocess.run(["grep", *extra, *options], input=data, capture_output=True, env=environment)
        assert done.returncode in (0, 1), done.stderr
        return done.stdout.split(b"\n")[:-1]

    lines = text_lines(data)
    selected = []
    for row in run(["-n", "-b"] + ["-v"] * invert):
        number, offset, line = row.split(b":", 2)
        selected.append((int(number), int(offset), line))
    spans = {}
    if not invert:
        starts = [offset for _, offset, _ in selected]
        for row in run(["-o", "-b"]):
            at, found = row.split(b":", 1)
            line_start = starts[bisect.bisect_right(starts, int(at)) - 1]
            spans.setdefault(line_start, []).append((int(at) - line_start, int(at) - line_start + len(found)))
    return [
        quillmarsh.Match(None, number, offset, line, tuple(spans.get(offset, ())),
                         *context(lines, number, before, after))
        for number, offset, line in selected
    ]


def without_path(matches):
    return [match._replace(path=None) for match in matches]


# Option sets, each with the path its patterns take.
OPTION_SETS = [
    ("heron", {}, "literal"),
    (["heron", "sluice"], {}, "literal"),
    (b"quill\nferry", {}, "literal"),
    ("her[aeo]n|sl(u|o)ice", {}, "regex"),
    ("HERON", {"ignore_case": True}, "literal"),
    # An s or an i folds beyond ASCII (U+017F, U+0130): PCRE2 takes it.
    ("SLUICE", {"ignore_case": True}, "regex"),
    ("eel", {"word": True}, "literal"),
    ("a.c", {"fixed_strings": True}, "literal"),
    ("a.c", {}, "regex"),
    ("the", {"invert": True}, "literal"),
    ("marsh", {"max_count": 3, "before": 2, "after": 2}, "literal"),
    ("ferry", {"before": 1, "after": 3}, "literal"),
    ("^lantern|frost\\.$", {"after": 1}, "regex"),
    ("nowhere to be found", {}, "literal"),
]


@pytest.mark.parametrize("patterns,options,path", OPTION_SETS, ids=[str(row[:2]) for row in OPTION_SETS])
def test_selects_what_gnu_grep_selects(patterns, options, path):
    data = case("text 200 KB")
    search = quillmarsh.grep(quillmarsh.compress(data, threads=1), patterns, **options)
    assert search.matcher_path == path
    assert list(search) == gnu_grep(data, patterns, **options)


@pytest.mark.parametrize("name", ["empty", "one byte", "sample", "one block and one byte"])
def test_texts_of_every_size(name):
    """Lines across the decoder's pieces and its history, a text with no final line feed."""
    data = case(name) + b"\nno final line feed: heron"
    expected = gnu_grep(data, "heron|Q", before=1)
    assert list(quillmarsh.grep(quillmarsh.compress(data), "heron|Q", before=1)) == expected


def test_every_kind_of_source(tmp_path):
    data = case("sample")
    stream = quillmarsh.compress(data, threads=1)
    path = tmp_path / "sample.QMSH"
    path.write_bytes(stream)
    expected = gnu_grep(data, "sluice")
    assert expected
    with open(path, "rb") as file, open(path, "rb", buffering=0) as unbuffered_file:
        sources = [stream, bytearray(stream), memoryview(stream), io.BytesIO(stream), file, unbuffered_file,
                   quillmarsh.open(io.BytesIO(quillmarsh.compress(stream)))]
        for source in sources:
            assert list(quillmarsh.grep(source, "sluice")) == expected, type(source)
    for given in (str(path), path):
        matches = list(quillmarsh.grep(given, "sluice"))
        assert without_path(matches) == expected and {match.path for match in matches} == {str(path)}


def test_a_cut_stream_yields_the_lines_before_the_cut_then_raises():
    data = case("text 200 KB")
    stream = quillmarsh.compress(data, threads=1)
    cut_streams = []
    for end in (len(stream) - 1, len(stream) - 2, len(stream) // 2, len(stream) // 2 + 1, len(stream) // 3):
        try:
            quillmarsh.decompress(stream[:end])
        except quillmarsh.TruncatedError as cut:
            cut_streams.append((stream[:end], cut.data))
    assert len(cut_streams) >= 2
    for cut_stream, complete_part in cut_streams:
        found = []
        with pytest.raises(quillmarsh.TruncatedError):
            for match in quillmarsh.grep(cut_stream, "e"):
                found.append(match)
        assert found == gnu_grep(complete_part, "e")


def test_the_gil_is_released_while_the_engine_searches():
    """One next() waits while the engine decodes megabytes to the only match, at the end; another
    Python thread counts meanwhile."""
    data = case("several blocks") + b"\nthe one heron at the end\n"
    search = quillmarsh.grep(quillmarsh.compress(data), "one heron")
    found = []
    done = threading.Event()
    ticks = 0

    def run():
        found.append(next(search))
        done.set()

    worker = threading.Thread(target=run)
    sys.setswitchinterval(0.0005)
    try:
        worker.start()
        while not done.is_set():
            ticks += 1
        worker.join()
    finally:
        sys.setswitchinterval(0.005)
    assert found[0].line == b"the one heron at the end" and found[0].line_number == data.count(b"\n")
    assert ticks > 100_000


def test_a_search_ended_early_stops_its_engine():
    stream = quillmarsh.compress(case("several blocks"))
    search = quillmarsh.grep(stream, "e")  # nearly every line: far more than a few batches
    first = next(search)
    assert first.line_number == 1
    search.close()
    assert list(search) == []
    dropped = quillmarsh.grep(stream, "e")
    next(dropped)
    del dropped  # the engine is stopped and its thread joined, not left running


def test_errors():
    stream = quillmarsh.compress(b"heron\n")
    refused = [
        (lambda: quillmarsh.grep(stream, "(unclosed"), ValueError, "patterns"),
        (lambda: quillmarsh.grep(stream, 3), TypeError, "patterns"),
        (lambda: quillmarsh.grep(stream, ["a", None]), TypeError, "patterns"),
        (lambda: quillmarsh.grep(stream, "a", before=-1), ValueError, "before"),
        (lambda: quillmarsh.grep(stream, "a", after=1.5), TypeError, "after"),
        (lambda: quillmarsh.grep(stream, "a", max_count="2"), TypeError, "max_count"),
        (lambda: quillmarsh.grep(stream, "a", ignore_case="yes"), TypeError, "ignore_case"),
        (lambda: quillmarsh.grep(12, "a"), TypeError, "source"),
        (lambda: quillmarsh.grep("/nonexistent/x.QMSH", "a"), FileNotFoundError, "x.QMSH"),
        (lambda: quillmarsh.grep("bad\0path", "a"), ValueError, "null"),
    ]
    for call, error, words in refused:
        with pytest.raises(error, match=words):
            call()

    class FailingFile(io.RawIOBase):
        def readinto(self, buffer):
            raise OSError("the disk went away")

    with pytest.raises(OSError, match="the disk went away"):
        list(quillmarsh.grep(FailingFile(), "a"))


def test_matches_pickle_and_compare():
    match = next(quillmarsh.grep(quillmarsh.compress(b"a heron\nb\n"), "heron", after=1))
    assert match == quillmarsh.Match(None, 1, 0, b"a heron", ((2, 7),), (), (b"b",))
    assert pickle.loads(pickle.dumps(match)) == match


def qmshgrep_matches(qmshgrep, paths, arguments):
    """The match events of qmshgrep --json, as Match objects without context."""
    done = subprocess.run([str(qmshgrep), "--json", *arguments, "--", *map(str, paths)], capture_output=True)
    assert done.returncode in (0, 1), done.stderr
    matches = []
    for row in done.stdout.splitlines():
        event = json.loads(row)
        if event["type"] == "match":
            data = event["data"]
            spans = tuple((part["start"], part["end"]) for part in data["submatches"])
            line = data["lines"]["text"].encode().removesuffix(b"\n")
            matches.append(quillmarsh.Match(data["path"]["text"], data["line_number"], data["absolute_offset"], line,
                                            spans, (), ()))
    return matches


def test_dask_bag_on_a_cluster_of_worker_processes_equals_qmshgrep(tmp_path, qmshgrep):
    distributed = pytest.importorskip("distributed")
    import quillmarsh.dask

    paths = []
    for number in range(4):
        paths.append(tmp_path / f"part{number}.QMSH")
        paths[-1].write_bytes(quillmarsh.compress(text(60_000 + 30_000 * number, 200 + number)))
    searches = [
        ("heron|sluice", {}, ["-E", "-e", "heron|sluice"]),
        ("MARSH", {"ignore_case": True, "max_count": 5}, ["-i", "-m", "5", "-e", "MARSH"]),
    ]
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None, worker_dashboard_address=None
    ) as cluster, distributed.Client(cluster) as client:
        workers = client.run(os.getpid)
        assert len(set(workers.values())) == 2 and os.getpid() not in workers.values()
        imported = lambda: "quillmarsh._quillmarsh" in sys.modules  # noqa: E731
        assert set(client.run(imported).values()) == {False}
        for patterns, options, arguments in searches:
            bag = quillmarsh.dask.grep(str(tmp_path / "*.QMSH"), patterns, **options)
            assert bag.npartitions == len(paths)
            found = bag.compute()
            expected = qmshgrep_matches(qmshgrep, paths, arguments)
            assert expected and found == expected
            assert found == [match for path in paths for match in quillmarsh.grep(path, patterns, **options)]
        # The tasks ran in the worker processes, which imported the module to run them.
        assert True in client.run(imported).values()
