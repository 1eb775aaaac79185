"""quillmarsh.grep: the lines of a QMSH stream that patterns select, found by qmshgrep's engine."""

import os
from typing import NamedTuple, Optional, Tuple, Union

from ._quillmarsh import Search


class Match(NamedTuple):
    """A selected line of a search, with its context.

    ``line_number`` counts from 1; ``byte_offset`` is where the line starts in the decoded text (as
    grep -b prints it); ``line`` is its bytes without the line feed; ``spans`` holds the
    (start, end) of each match within it, leftmost first (none when the search is inverted);
    ``before`` and ``after`` are the context lines asked for, without their line feeds.
    """

    path: Optional[Union[str, bytes]]
    line_number: int
    byte_offset: int
    line: bytes
    spans: Tuple[Tuple[int, int], ...]
    before: Tuple[bytes, ...]
    after: Tuple[bytes, ...]


def grep(source, patterns, *, fixed_strings=False, ignore_case=False, word=False, invert=False, before=0, after=0,
         max_count=None):
    """The lines of a QMSH stream that the patterns select, as Match objects in text order.

    ``source`` is a path (str or os.PathLike, which the matches report as their ``path``), a
    bytes-like object holding the stream, or a binary file object read from its present position.
    ``patterns`` is one pattern or a list of them, str (matched as UTF-8) or bytes; a line feed
    inside one separates two, as in grep. They are extended regular expressions (grep -E) unless
    ``fixed_strings``; a pattern without special characters takes the fixed-string path either way.
    ``ignore_case`` (-i), ``word`` (-w) and ``invert`` (-v) are grep's, with the text read as UTF-8
    for letters beyond ASCII; ``before`` and ``after`` (-B, -A) give each match the lines around it;
    the search ends after ``max_count`` (-m) selected lines, and their after-context.

    The search is qmshgrep's: one pass of decoding and matching on two threads of its own, without
    the GIL, in memory bounded by the decoder's history and the longest line, however long the
    text. It starts at the first next() and runs a few batches of matches ahead of the reader;
    close() or dropping the iterator ends it. A stream that ends inside a token raises
    TruncatedError after the matches before the cut; a pattern that is not valid raises ValueError
    at once.
    """
    options = (fixed_strings, ignore_case, word, invert, before, after, max_count)
    if isinstance(source, (str, os.PathLike)):
        path = os.fspath(source)
        return Search(os.fsencode(path), "path", path, patterns, *options)
    return search_file(source, None, patterns, options)


def search_file(source, path, patterns, options):
    """The search of a bytes-like object or a file object whose matches report `path`; `options`
    are grep's keywords after the patterns, in order."""
    kind = "file" if hasattr(source, "readinto") or hasattr(source, "read") else "data"
    return Search(source, kind, path, patterns, *options)
