"""The search of one large QMSH file as several tasks, each over a group of its pieces.

A stream written with independent pieces can be decoded from the start of each of them, so each
group of pieces is searched on its own: its text, from the first line that starts in it, decoded
from the group's first piece, and searched as plain text. A group owns the lines that start after
the first line feed at or past its start (every line, from the text's start, for the first group)
up to the line that holds the first line feed at or past its end: so each line crossing a group
boundary is searched once and whole, by the group it starts in. A group's matches carry their
byte offsets in the whole text at once; their line numbers count from the group's first line, and
are put in place, with the before-context and the max_count that reach across groups, from the
summaries of the groups before it.
"""

import mmap
from typing import NamedTuple, Tuple

from ._errors import EntryRefusedError
from ._file import QmshFile
from ._quillmarsh import Decompressor, Search, map_pieces

# Input decoded at a piece's start to tell whether it is an independent piece: in a stream written
# as one, a match reaches before the piece within its first few bytes as a rule. A piece that
# passes and reaches back later is still decoded right, from the piece before it.
_PROBE = 256 << 10
# No byte of a stream decodes to more than this many bytes of text.
_OUTPUT_PER_INPUT_BYTE = 22
_READ = 1 << 20


class GroupSummary(NamedTuple):
    """What the groups after a group need of it: its lines, its selected lines, and its last
    lines (as many as the before-context asks for)."""

    lines: int
    selected: int
    tail: Tuple[bytes, ...]


def _stream_view(raw):
    """The compressed file in memory: mapped where it has a descriptor, else read."""
    try:
        return memoryview(mmap.mmap(raw.fileno(), 0, access=mmap.ACCESS_READ))
    except (AttributeError, OSError, ValueError):
        raw.seek(0)
        return memoryview(raw.read())


def plan_groups(raw, group_size):
    """The pieces of the stream in `raw` and the groups to search it in, as (first, end) indices
    into the pieces: each group starts at an independent piece and holds at least `group_size`
    bytes of text (the last one what is left). One group for a stream written as one, and, without
    reading it, for a stream too short to hold more than one group."""
    raw.seek(0, 2)
    if raw.tell() * _OUTPUT_PER_INPUT_BYTE <= group_size:
        return None, [(0, 1)]
    stream = _stream_view(raw)
    try:
        pieces = map_pieces(stream)
        starts = [0]
        for index in range(1, len(pieces)):
            input_begin, _, output_begin, _ = pieces[index]
            if output_begin - pieces[starts[-1]][2] < group_size:
                continue
            try:
                Decompressor(entered=True).decompress(stream[input_begin : input_begin + _PROBE])
            except EntryRefusedError:
                continue
            starts.append(index)
    finally:
        obj = stream.obj
        stream.release()
        if isinstance(obj, mmap.mmap):
            obj.close()
    return pieces, list(zip(starts, starts[1:] + [len(pieces)]))


def _last_lines(data, count):
    """The end of `data` that holds its last `count` lines (a final line feed ends the last)."""
    at = len(data) - 1 if data.endswith(b"\n") else len(data)
    for _ in range(count):
        at = data.rfind(b"\n", 0, at)
        if at < 0:
            return data
    return data[at + 1 :]


class _GroupText:
    """The text of the lines a group owns, read from a QmshFile, then `after` more lines for the
    after-context of its last matches. Keeps the last `before` owned lines, and what the count of
    the line feeds read (the search's) needs to give the owned lines."""

    def __init__(self, qmsh, begin, end, before, after):
        self._qmsh = qmsh
        self._end = end
        self._before = before
        self._extra_lines = after
        self._pending = b""
        self._tail = b""
        self._open_line = False  # the owned text so far ends inside a line
        self.last_line_open = False  # the owned text is the text's end, inside a line
        self.extra_newlines = 0  # the line feeds read past the owned text
        self.owned_end = None  # the offset past the owned text, once read there
        qmsh.seek(begin)
        self.start = begin
        if begin > 0:
            while True:
                chunk = qmsh.read1(_READ)
                if not chunk:
                    break
                feed = chunk.find(b"\n")
                if feed >= 0:
                    self._pending = chunk[feed + 1 :]
                    self.start += feed + 1
                    break
                self.start += len(chunk)
        self._position = self.start  # of the first byte of _pending
        if self.start > end:
            self.owned_end = self.start  # the group holds no line start
            self._extra_lines = 0

    def _own(self, data):
        if data:
            self._open_line = not data.endswith(b"\n")
            if self._before:
                # The earlier tail only when the data holds fewer lines than kept.
                tail = _last_lines(data, self._before)
                self._tail = tail if len(tail) < len(data) else _last_lines(self._tail + data, self._before)

    def _next(self, size):
        if self._pending:
            chunk, self._pending = self._pending[:size], self._pending[size:]
        else:
            chunk = self._qmsh.read1(size)
        start = self._position
        self._position += len(chunk)
        if self.owned_end is None:
            if not chunk:
                self.owned_end = start
                self.last_line_open = self._open_line
                return chunk
            feed = chunk.find(b"\n", max(self._end - start, 0)) if self._position > self._end else -1
            if feed < 0:
                self._own(chunk)
                return chunk
            self.owned_end = start + feed + 1
            self._own(chunk[: feed + 1])
            self._pending = chunk[feed + 1 :] + self._pending
            self._position = self.owned_end
            return chunk[: feed + 1]
        # The after-context past the owned lines.
        at = 0
        while self._extra_lines and at < len(chunk):
            feed = chunk.find(b"\n", at)
            if feed < 0:
                return chunk
            at = feed + 1
            self._extra_lines -= 1
            self.extra_newlines += 1
        if not self._extra_lines:
            self._pending = b""
            return chunk[:at]
        return chunk

    def read(self, size=-1):
        if self.owned_end is not None and not self._extra_lines:
            return b""
        return self._next(size if size and size > 0 else _READ)

    def tail(self):
        lines = self._tail.split(b"\n")
        return tuple(lines[:-1] if self._tail.endswith(b"\n") else lines) if self._tail else ()


def search_group(raw, path, pieces, group, patterns, options):
    """The matches of the lines that group `group` (first and end piece indices) owns, with their
    offsets in the whole text and their line numbers from the group's first line, and the group's
    summary."""
    before, after = options[4], options[5]
    raw.seek(0)  # the map's offsets are the file's
    qmsh = QmshFile(raw)
    qmsh._pieces = pieces  # the client's map: each task maps nothing again
    end = pieces[group[1] - 1][3]
    text = _GroupText(qmsh, pieces[group[0]][2], end, before, after)
    search = Search(text, "file", path, patterns, *options, plain=True, first_offset=text.start)
    matches = list(search)
    if text.owned_end is not None:
        matches = [match for match in matches if match.byte_offset < text.owned_end]
    lines = search.newlines_read - text.extra_newlines + text.last_line_open
    return matches, GroupSummary(lines, len(matches), text.tail())


def place_group(matches, summaries, options):
    """A group's matches with their line numbers in the whole text, the before-context from the
    groups before it, and max_count counted over the whole text."""
    before, max_count = options[4], options[6]
    lines_before = sum(summary.lines for summary in summaries)
    if max_count is not None:
        matches = matches[: max(max_count - sum(summary.selected for summary in summaries), 0)]
    earlier = ()
    if before:
        for summary in reversed(summaries):
            earlier = summary.tail + earlier
            if len(earlier) >= before:
                break
    placed = []
    for match in matches:
        context = match.before
        if len(context) < before and len(context) == match.line_number - 1:
            missing = before - len(context)
            context = (earlier[-missing:] if missing < len(earlier) else earlier) + context
        placed.append(match._replace(line_number=match.line_number + lines_before, before=context))
    return placed
