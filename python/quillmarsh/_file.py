"""QmshFile, a binary file object that reads or writes a QMSH stream, and open()."""

import bisect
import builtins
import io
import mmap
import os

from ._errors import EntryRefusedError, TruncatedError
from ._quillmarsh import Compressor, Decompressor, check_compress_options, decompress, map_pieces

# Compressed bytes read per step: the decoded piece this gives is all a reader holds beside the
# decoder's history.
_READ_PIECE = 128 << 10
# Input handed to the compressor per step, one block: its output is all a writer holds at a time.
_WRITE_PIECE = 16 << 20

# The unit of a stream's pieces: a forward seek shorter than this decodes on, since no piece that
# starts past the position can be much nearer its target.
_PIECE_UNIT = 16 << 20

_BINARY_MODES = {"r": "rb", "rb": "rb", "w": "wb", "wb": "wb", "x": "xb", "xb": "xb"}


def _refuse_append(mode):
    raise ValueError(
        f"mode {mode!r}: appending to a QMSH file is refused; two QMSH streams one after the other "
        "do not decode to the two inputs one after the other, since a match of the second may "
        "reach back into the bytes of the first"
    )


class QmshFile(io.BufferedIOBase):
    """A QMSH stream as a binary file: reading decompresses, writing compresses.

    ``file`` is a path (str, bytes or os.PathLike), which the object opens and closes, or a binary
    file object, which it uses from its present position and leaves open. ``mode`` is "rb" (or
    "r"), "wb" ("w") or "xb" ("x"); appending is refused.

    A reader holds the decoder's 16 MiB history and one decoded piece (the output of 128 KiB of
    the stream). On a seekable file it seeks, backward or far forward, by decoding from the start
    of the piece of the stream that holds the target (a place where a token starts at a multiple
    of 16 MiB of output, found by a scan of the token headers at the first such seek): each piece
    of a stream written with independent pieces, and from the start of the stream, or the piece
    before a refused one, in any other. A file that cannot seek seeks forward by decoding only. A
    stream that ends inside a token raises TruncatedError from the read that reaches the cut,
    carrying the bytes that read got.

    A writer holds the compressor: its 1 GiB match table, which the system fills lazily, and its
    block buffer, never the whole input. The stream's last block is written at close(); flush()
    only passes on what is complete, since ending a block early would change the stream's bytes.
    """

    def __init__(self, file, mode="rb", *, near_distance=False, threads=0, independent=None):
        self._fp = None
        self._compressor = self._decompressor = None
        if not isinstance(mode, str):
            raise TypeError(f"mode must be a str, not {type(mode).__name__!r}")
        if "a" in mode:
            _refuse_append(mode)
        if mode not in _BINARY_MODES:
            raise ValueError(f"mode must be 'rb', 'wb' or 'xb' (or 'r', 'w', 'x'), not {mode!r}")
        self._mode = _BINARY_MODES[mode]
        is_path = isinstance(file, (str, bytes, os.PathLike))
        if not is_path and not hasattr(file, "read" if self._mode == "rb" else "write"):
            raise TypeError(f"file must be a path or a binary file object, not {type(file).__name__!r}")
        # The binding checks the options, before the file is opened: a refused option, or a
        # compressor the memory cannot hold, leaves the path untouched.
        if self._mode == "rb":
            check_compress_options(near_distance=near_distance, threads=threads, independent=independent)
        else:
            self._compressor = Compressor(near_distance=near_distance, threads=threads, independent=independent)
        self._owns_fp = is_path
        self._fp = builtins.open(file, self._mode) if is_path else file
        self._name = os.fspath(file) if is_path else getattr(file, "name", "")
        self._position = 0
        self._threads = threads
        self._pieces = None  # the stream's piece map, made at the first seek that enters a piece
        self._refused = set()  # the pieces that a match reaches out of, by index
        self._entry = 0  # the piece the decoder was started at
        self._bytes_decoded = 0  # by the decoder since the file was opened, for the tests
        try:
            if self._mode == "rb":
                self._start = self._fp.tell() if self._fp_seekable() else 0
                self._reset_reader()
        except BaseException:
            if self._owns_fp:
                self._fp.close()
            raise

    # Properties and state

    @property
    def name(self):
        """The path given, or the name of the file object given."""
        return self._name

    @property
    def mode(self):
        """"rb", "wb" or "xb"."""
        return self._mode

    @property
    def closed(self):
        return self._fp is None

    def readable(self):
        self._check_open()
        return self._mode == "rb"

    def writable(self):
        self._check_open()
        return self._mode != "rb"

    def seekable(self):
        self._check_open()
        return self._mode == "rb" and self._fp_seekable()

    def fileno(self):
        self._check_open()
        return self._fp.fileno()

    def close(self):
        """Writes the stream's last bytes when writing, then closes the file if it opened it."""
        if self._fp is None:
            return
        try:
            if self._mode != "rb" and not self._compressor.finished:
                self._fp.write(self._compressor.flush())
                if not self._owns_fp and hasattr(self._fp, "flush"):
                    self._fp.flush()
        finally:
            fp, self._fp = self._fp, None
            self._compressor = self._decompressor = None
            self._buffer = b""
            if self._owns_fp:
                fp.close()

    def __repr__(self):
        state = "closed" if self.closed else self._mode
        return f"<quillmarsh.QmshFile {self._name!r} {state}>"

    def _check_open(self):
        if self._fp is None:
            raise ValueError("I/O operation on closed file")

    def _check_reading(self):
        self._check_open()
        if self._mode != "rb":
            raise io.UnsupportedOperation("not readable: the file is open for writing")

    def _check_writing(self):
        self._check_open()
        if self._mode == "rb":
            raise io.UnsupportedOperation("not writable: the file is open for reading")

    def _fp_seekable(self):
        return getattr(self._fp, "seekable", lambda: False)()

    # Writing

    def write(self, data):
        """Compresses a bytes-like object; returns the number of bytes taken, all of them."""
        self._check_writing()
        try:
            view = memoryview(data)
        except TypeError:
            raise TypeError(f"data must be a bytes-like object, not {type(data).__name__!r}") from None
        with view, view.cast("B") as data_bytes:
            for start in range(0, len(data_bytes), _WRITE_PIECE):
                stream = self._compressor.compress(data_bytes[start : start + _WRITE_PIECE])
                if stream:
                    self._fp.write(stream)
            self._position += len(data_bytes)
            return len(data_bytes)

    def flush(self):
        """Passes the complete part of the stream on to the file (see the class's note)."""
        self._check_open()
        if self._mode != "rb" and hasattr(self._fp, "flush"):
            self._fp.flush()

    # Reading

    def _reset_reader(self):
        self._decompressor = None  # made at the first piece: read() of it all needs none
        self._buffer = b""  # the decoded piece being read
        self._offset = 0  # how much of it has been read
        self._input_started = False  # the decompressor has been given a byte of the stream
        self._at_end = False  # the stream is decoded to its end
        self._truncated = False  # ... and it ends inside a token
        self._position = 0
        self._entry = 0

    def _enter(self, index):
        """Starts decoding at the start of piece `index` of the map."""
        self._fp.seek(self._start)
        self._reset_reader()
        if index == 0:
            return
        input_begin, _, output_begin, _ = self._pieces[index]
        self._fp.seek(self._start + input_begin)
        self._decompressor = Decompressor(entered=True)
        self._input_started = True  # a read of all the rest decodes from the piece, not the start
        self._position = output_begin
        self._entry = index

    def _piece_map(self):
        """The stream's pieces, mapped in the memory of the file (or a copy of the stream)."""
        if self._pieces is None:
            resume = self._fp.tell()
            try:
                with mmap.mmap(self._fp.fileno(), 0, access=mmap.ACCESS_READ) as mapped:
                    with memoryview(mapped) as whole, whole[self._start :] as stream:
                        self._pieces = map_pieces(stream, threads=self._threads)
            except (AttributeError, OSError, ValueError):
                # No file descriptor, or none that maps (a pipe, an empty file).
                self._fp.seek(self._start)
                self._pieces = map_pieces(self._fp.read(), threads=self._threads)
            self._fp.seek(resume)
        return self._pieces

    def _entry_for(self, target):
        """The piece that holds `target`, or the nearest one before it not known to be refused."""
        starts = [piece[2] for piece in self._piece_map()]
        index = max(bisect.bisect_right(starts, target) - 1, 0)
        while index in self._refused:
            index -= 1
        return index

    def _seek_in_pieces(self, target):
        """Decodes up to `target` from the piece that holds it, or on from where the decoder is
        when that is past the piece's start and not past the target."""
        index = self._entry_for(target)
        if not (self._pieces[index][2] <= self._position <= target):
            self._enter(index)
        self._decode_to(target)

    def _decode_to(self, target):
        while self._position < target:
            if not self._fill():
                break
            self._take(target - self._position)

    def _fill(self):
        """Decodes the next piece into the buffer; False at the end of the stream."""
        while self._offset == len(self._buffer):
            if self._at_end:
                return False
            stream = self._fp.read(_READ_PIECE)
            if self._decompressor is None:
                self._decompressor = Decompressor()
            if stream:
                self._input_started = True
                try:
                    self._buffer = self._decompressor.decompress(stream)
                except EntryRefusedError:
                    # What was read is right: an earlier piece takes the decoding up to here.
                    self._refused.add(self._entry)
                    position = self._position
                    self._enter(self._entry_for(position))
                    self._decode_to(position)
                    continue
            else:
                self._at_end = True
                try:
                    self._buffer = self._decompressor.flush()
                except TruncatedError as cut:
                    self._buffer = cut.data
                    self._truncated = True
            self._bytes_decoded += len(self._buffer)
            self._offset = 0
        return True

    def _take(self, size):
        if self._offset == 0 and size >= len(self._buffer):
            piece = self._buffer  # the whole piece, without a copy
        else:
            piece = self._buffer[self._offset : self._offset + size]
        self._offset += len(piece)
        self._position += len(piece)
        return piece

    def _past_end(self, got):
        """At the end of the stream: raises TruncatedError carrying `got` if it was cut."""
        if self._truncated:
            data = b"".join(got) if isinstance(got, list) else bytes(got)
            raise TruncatedError(
                "the QMSH stream ends inside a token; the read got the rest of its complete part", data
            )

    def read(self, size=-1):
        """Up to `size` decoded bytes (all the rest when size is negative or None)."""
        self._check_reading()
        if size is None or size < 0:
            return self._read_all()
        pieces = []
        while size > 0:
            if not self._fill():
                self._past_end(pieces)
                break
            piece = self._take(size)
            pieces.append(piece)
            size -= len(piece)
        return pieces[0] if len(pieces) == 1 else b"".join(pieces)

    def _read_all(self):
        if not self._input_started:
            # The whole stream in one decode, straight into the result.
            stream = self._fp.read()
            self._input_started = self._at_end = True
            self._decompressor = None
            try:
                data = decompress(stream)
            except TruncatedError as cut:
                self._truncated = True
                self._position += len(cut.data)
                self._bytes_decoded += len(cut.data)
                raise
            self._position += len(data)
            self._bytes_decoded += len(data)
            return data
        pieces = []
        while self._fill():
            pieces.append(self._take(len(self._buffer)))
        self._past_end(pieces)
        return b"".join(pieces)

    def read1(self, size=-1):
        """Decoded bytes from the piece at hand, decoding one more only when it is used up."""
        self._check_reading()
        if size is None or size < 0:
            size = _READ_PIECE << 4
        if size == 0 or not self._fill():
            if size:
                self._past_end(b"")
            return b""
        return self._take(size)

    def readinto(self, buffer):
        with memoryview(buffer) as view, view.cast("B") as target:
            data = self.read(len(target))
            target[: len(data)] = data
            return len(data)

    def readinto1(self, buffer):
        with memoryview(buffer) as view, view.cast("B") as target:
            data = self.read1(len(target))
            target[: len(data)] = data
            return len(data)

    def peek(self, size=1):
        """Decoded bytes ahead, without reading them: at least one unless at the end."""
        self._check_reading()
        if not self._fill():
            return b""
        return self._buffer[self._offset :]

    def readline(self, size=-1):
        """One line, through its b"\\n", of at most `size` bytes when size is not negative."""
        self._check_reading()
        if size is None:
            size = -1
        pieces = []
        while size != 0:
            if not self._fill():
                self._past_end(pieces)
                break
            end = self._buffer.find(b"\n", self._offset)
            length = len(self._buffer) - self._offset if end < 0 else end + 1 - self._offset
            if size > 0:
                length = min(length, size)
                size -= length
            pieces.append(self._take(length))
            if end >= 0 and pieces[-1].endswith(b"\n"):
                break
        return pieces[0] if len(pieces) == 1 else b"".join(pieces)

    def tell(self):
        """The position in the decoded bytes (read or written so far)."""
        self._check_open()
        return self._position

    def seek(self, offset, whence=io.SEEK_SET):
        """Moves to a position in the decoded bytes, by decoding from the start of the piece that
        holds it (see the class's note); a position past the end stops at the end. SEEK_END is
        not offered: the stream holds no length."""
        self._check_reading()
        if whence == io.SEEK_SET:
            target = offset
        elif whence == io.SEEK_CUR:
            target = self._position + offset
        elif whence == io.SEEK_END:
            raise io.UnsupportedOperation("SEEK_END: a QMSH stream does not record its length")
        else:
            raise ValueError(f"whence must be io.SEEK_SET or io.SEEK_CUR, not {whence!r}")
        if target < 0:
            raise ValueError(f"negative seek position {target}")
        if not self._fp_seekable():
            if target < self._position:
                raise io.UnsupportedOperation("a backward seek decodes again from the start, which this file cannot seek to")
            self._decode_to(target)
        elif target < self._position or target - self._position >= _PIECE_UNIT or self._pieces is not None:
            self._seek_in_pieces(target)
        else:
            self._decode_to(target)
        return self._position


def open(file, mode="rb", *, near_distance=False, threads=0, independent=None, encoding=None, errors=None,
         newline=None):
    """Opens a QMSH file: a QmshFile in the binary modes "rb", "wb", "xb", and an io.TextIOWrapper
    over one in the text modes "rt", "wt", "xt".

    ``file`` is a path or a binary file object. ``near_distance``, ``threads`` and ``independent``
    (as in compress()) set up the compressor when writing; when reading, ``threads`` is the thread
    count of the scan that maps the stream's pieces for a seek. ``encoding``, ``errors`` and ``newline`` are for the text modes, as in
    the built-in open(). Appending ("a") is refused with ValueError.
    """
    if not isinstance(mode, str):
        raise TypeError(f"mode must be a str, not {type(mode).__name__!r}")
    if "a" in mode:
        _refuse_append(mode)
    if "t" in mode:
        if "b" in mode:
            raise ValueError(f"mode {mode!r}: text ('t') and binary ('b') at once")
        binary_mode = mode.replace("t", "")
        if binary_mode not in ("r", "w", "x"):
            raise ValueError(f"mode must be one of 'rb', 'wb', 'xb', 'rt', 'wt', 'xt', not {mode!r}")
    else:
        if encoding is not None:
            raise ValueError("encoding is for the text modes ('rt', 'wt', 'xt') only")
        if errors is not None:
            raise ValueError("errors is for the text modes ('rt', 'wt', 'xt') only")
        if newline is not None:
            raise ValueError("newline is for the text modes ('rt', 'wt', 'xt') only")
        binary_mode = mode
    if binary_mode not in _BINARY_MODES:
        raise ValueError(f"mode must be one of 'rb', 'wb', 'xb', 'rt', 'wt', 'xt', not {mode!r}")
    binary = QmshFile(file, binary_mode, near_distance=near_distance, threads=threads, independent=independent)
    if "t" not in mode:
        return binary
    try:
        return io.TextIOWrapper(binary, io.text_encoding(encoding), errors, newline)
    except BaseException:
        binary.close()
        raise
