"""quillmarsh.dask.grep over a large file of independent pieces: one task per group of pieces, on a
cluster of worker processes, with the same matches as quillmarsh.grep over the whole file: line
numbers and context across the groups, a line that crosses group boundaries found once and whole,
max_count over the whole file; a stream written as one stays one task."""

import pytest

import quillmarsh
from conftest import text

UNIT = 16 << 20


def pieces():
    """Four pieces of text, each compressed on its own: the first ends inside a line that runs
    through the whole second piece, which holds no line feed, into the third; the third ends just
    before a line feed, the fourth's first byte."""
    crossing = b" heron spanning the boundary"
    first = text(UNIT, 51)[: UNIT - len(crossing)] + crossing
    second = b"fen " * (UNIT // 4)
    third = b" sluice end of the long line\n" + text(UNIT, 52)
    third = third[:UNIT]
    fourth = b"\nheron after the last boundary\n" + text(2_000_000, 53)
    return [first, second, third, fourth]


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("groups")
    parts = pieces()
    independent = folder / "independent.QMSH"
    independent.write_bytes(b"".join(quillmarsh.compress(part) for part in parts))
    dependent = folder / "dependent.QMSH"
    dependent.write_bytes(quillmarsh.compress(b"".join(parts)))
    return independent, dependent


SEARCHES = [
    ("heron", {}),
    ("spanning the boundary|sluice end", {"before": 2, "after": 2}),
    ("MARSH", {"ignore_case": True, "before": 3, "after": 1}),
    ("a", {"invert": True, "before": 1}),
    ("eel", {"max_count": 40000, "after": 3}),
]


def test_groups_on_a_cluster_equal_the_whole_files_search(files):
    distributed = pytest.importorskip("distributed")
    import quillmarsh.dask

    independent, dependent = files
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None, worker_dashboard_address=None
    ) as cluster, distributed.Client(cluster) as client:
        for patterns, options in SEARCHES:
            expected = list(quillmarsh.grep(independent, patterns, **options))
            assert expected
            bag = quillmarsh.dask.grep(str(independent), patterns, group_size=UNIT, **options)
            assert bag.npartitions == 4
            with distributed.get_task_stream(client) as stream:
                found = bag.compute()
            assert found == [match._replace(path=str(independent)) for match in expected], (patterns, options)
            # (Dask fuses the last group's search with the step after it, under another name.)
            searched = [task for task in stream.data if "group_matches" in str(task["key"])]
            assert len(searched) == 4, "each group was searched by a task of its own"

        # The line through the second piece is found once, whole, by the first group.
        first, second, third, _ = pieces()
        (long_line,) = quillmarsh.dask.grep(str(independent), "spanning the boundary", group_size=UNIT).compute()
        start = first.rfind(b"\n") + 1
        assert long_line.line == first[start:] + second + third[: third.index(b"\n")]
        assert (long_line.line_number, long_line.byte_offset) == (first.count(b"\n") + 1, start)

        bag = quillmarsh.dask.grep(str(dependent), "heron", group_size=UNIT)
        assert bag.npartitions == 1
        assert bag.compute() == [match._replace(path=str(dependent)) for match in quillmarsh.grep(dependent, "heron")]


@pytest.mark.parametrize("group_size", [0, -1, 1.5, True, "16M"])
def test_a_group_size_that_is_no_byte_count_is_refused(group_size, files):
    import quillmarsh.dask

    with pytest.raises(ValueError, match="group_size"):
        quillmarsh.dask.grep(str(files[0]), "heron", group_size=group_size)
