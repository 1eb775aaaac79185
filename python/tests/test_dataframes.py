"""QMSH files through fsspec, Dask (also on a distributed cluster of worker processes) and pandas."""

import gzip
import io

import dask
import dask.bag
import dask.dataframe
import fsspec
import pandas
import pytest

import quillmarsh
from conftest import text


def write_texts(folder, count=4):
    """Text files and their QMSH forms (by the file object, as a user writes them)."""
    texts = []
    for number in range(count):
        data = text(50_000 + 20_000 * number, 100 + number).decode("ascii")
        (folder / f"part{number}.txt").write_text(data)
        with quillmarsh.open(folder / f"part{number}.txt.QMSH", "wt", encoding="ascii") as target:
            target.write(data)
        texts.append(data)
    return texts


def write_tables(folder, count=3):
    frames = []
    for number in range(count):
        frame = pandas.DataFrame(
            {
                "id": range(number * 1000, number * 1000 + 1000),
                "word": [f"heron{n % 17}" for n in range(1000)],
                "level": [n * 0.25 for n in range(1000)],
            }
        )
        frame.to_csv(folder / f"table{number}.csv", index=False)
        with quillmarsh.open(folder / f"table{number}.csv.QMSH", "wt", encoding="utf-8", newline="") as target:
            frame.to_csv(target, index=False)
        frames.append(frame)
    return pandas.concat(frames, ignore_index=True)


def test_fsspec_knows_the_compression_and_its_extension(tmp_path):
    assert fsspec.utils.infer_compression("notes.txt.QMSH") == "qmsh"
    assert "qmsh" in fsspec.compression.compr
    path = str(tmp_path / "notes.txt.QMSH")
    with fsspec.open(path, "wt", compression="infer") as target:
        target.write("the heron keeps the ledger\n" * 1000)
    assert quillmarsh.decompress(open(path, "rb").read()) == b"the heron keeps the ledger\n" * 1000
    with fsspec.open(path, "rt", compression="infer") as source:
        assert source.readlines() == ["the heron keeps the ledger\n"] * 1000
    with fsspec.open(path, "rb", compression="qmsh") as source:
        assert source.read(10) == b"the heron "


def test_dask_bag_reads_and_writes_qmsh(tmp_path):
    texts = write_texts(tmp_path)
    with dask.config.set(scheduler="sync"):
        lines = dask.bag.read_text(str(tmp_path / "*.QMSH"))
        assert lines.count().compute() == sum(len(data.splitlines()) for data in texts)
        assert lines.compute() == [line for data in texts for line in data.splitlines(keepends=True)]
        out = tmp_path / "out"
        lines.map(lambda line: line.rstrip("\n").upper()).to_textfiles(str(out / "*.txt.QMSH"), compression="qmsh")
        written = sorted(out.glob("*.txt.QMSH"))
        assert len(written) == len(texts)
        for path, data in zip(written, texts):
            assert quillmarsh.decompress(path.read_bytes()).decode("ascii") == "\n".join(data.upper().splitlines())


def test_dask_dataframe_reads_qmsh_csv(tmp_path):
    expected = write_tables(tmp_path)
    with dask.config.set(scheduler="sync"):
        frame = dask.dataframe.read_csv(str(tmp_path / "*.csv.QMSH"), compression="qmsh", blocksize=None)
        pandas.testing.assert_frame_equal(frame.compute().reset_index(drop=True), expected)


def test_pandas_round_trip(tmp_path):
    path = tmp_path / "table.csv.QMSH"
    frame = pandas.DataFrame({"name": ["héron", "reed", "eel"], "count": [3, 1, 4], "level": [0.5, 1.25, -2.0]})
    with quillmarsh.open(path, "wt", encoding="utf-8", newline="") as target:
        frame.to_csv(target, index=False)
    pandas.testing.assert_frame_equal(pandas.read_csv(quillmarsh.open(path, "rt", encoding="utf-8")), frame)
    with quillmarsh.open(path, "rb") as source:  # the binary file object too
        pandas.testing.assert_frame_equal(pandas.read_csv(source), frame)


def test_distributed_cluster_of_worker_processes(tmp_path):
    distributed = pytest.importorskip("distributed")
    import quillmarsh.distributed

    texts = write_texts(tmp_path)
    expected = write_tables(tmp_path)
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None, worker_dashboard_address=None
    ) as cluster, distributed.Client(cluster) as client:
        workers = client.run(lambda: __import__("os").getpid())
        assert len(set(workers.values())) == 2 and __import__("os").getpid() not in workers.values()
        # A fresh worker process has not imported quillmarsh, so it does not know the codec yet.
        assert set(client.run(lambda: "quillmarsh" in __import__("sys").modules).values()) == {False}

        client.register_worker_plugin(quillmarsh.distributed.QuillmarshPlugin())

        assert set(client.run(lambda: "qmsh" in __import__("fsspec").compression.compr).values()) == {True}
        lines = dask.bag.read_text(str(tmp_path / "*.txt.QMSH"))
        assert lines.count().compute() == sum(len(data.splitlines()) for data in texts)
        assert sorted(lines.compute()) == sorted(line for data in texts for line in data.splitlines(keepends=True))
        frame = dask.dataframe.read_csv(str(tmp_path / "*.csv.QMSH"), compression="qmsh", blocksize=None)
        computed = frame.compute()
        pandas.testing.assert_frame_equal(computed.reset_index(drop=True), expected)
        # Each worker process decodes the files itself.
        for address in workers:
            counted = client.compute(lines.count(), workers=[address], allow_other_workers=False)
            assert counted.result() == sum(len(data.splitlines()) for data in texts)
