"""Independent pieces from the package: compress(independent=), Compressor and open() write the
concatenation of each piece's own stream, and decompress(threads=) decodes any stream to the same
bytes as one thread."""

import random

import pytest

import quillmarsh

UNIT = 16 << 20


@pytest.fixture(scope="module")
def two_pieces():
    rng = random.Random(28)
    words = [bytes(rng.choice(b"abcdefghij") for _ in range(rng.randint(2, 9))) for _ in range(3000)]
    text = b" ".join(rng.choice(words) for _ in range(400000))
    while len(text) < UNIT:
        text += text[: UNIT - len(text)]
    first = text[:UNIT]
    return first + first[:300000]


def test_the_stream_is_each_pieces_own(two_pieces, tmp_path):
    expected = quillmarsh.compress(two_pieces[:UNIT]) + quillmarsh.compress(two_pieces[UNIT:])
    assert quillmarsh.compress(two_pieces, independent=UNIT, threads=3) == expected
    compressor = quillmarsh.Compressor(independent=UNIT, threads=2)
    streamed = b"".join(compressor.compress(two_pieces[at : at + 999983]) for at in range(0, len(two_pieces), 999983))
    assert streamed + compressor.flush() == expected
    with quillmarsh.open(tmp_path / "out.QMSH", "wb", independent=UNIT) as out:
        out.write(two_pieces)
    assert (tmp_path / "out.QMSH").read_bytes() == expected
    # True takes the default of 64 MiB: an input of less than that is one piece.
    assert quillmarsh.compress(two_pieces, independent=True) == quillmarsh.compress(two_pieces)


def test_decompress_on_threads_gives_the_same_bytes(two_pieces):
    stream = quillmarsh.compress(two_pieces, independent=UNIT)
    for threads in (0, 1, 4):
        assert quillmarsh.decompress(stream, threads=threads) == two_pieces
    with pytest.raises(quillmarsh.TruncatedError) as cut:
        quillmarsh.decompress(stream[:-1], threads=0)
    with pytest.raises(quillmarsh.TruncatedError) as cut_on_one:
        quillmarsh.decompress(stream[:-1])
    assert cut.value.data == cut_on_one.value.data


@pytest.mark.parametrize(
    "value, error",
    [(UNIT + 1, ValueError), (0, ValueError), (-UNIT, ValueError), (1 << 70, ValueError), ("64M", TypeError)],
)
def test_a_piece_size_off_the_unit_is_refused(value, error, tmp_path):
    with pytest.raises(error, match="independent"):
        quillmarsh.compress(b"x", independent=value)
    with pytest.raises(error, match="independent"):
        quillmarsh.Compressor(independent=value)
    with pytest.raises(error, match="independent"):
        quillmarsh.open(tmp_path / "never.QMSH", "wb", independent=value)
    assert not (tmp_path / "never.QMSH").exists()
