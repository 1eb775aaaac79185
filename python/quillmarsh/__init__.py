"""QMSH compression over libquillmarsh: one-shot calls, streaming objects, a file object, a search.

A QMSH stream is a sequence of tokens with no header, length, end mark or checksum; its bytes are
fixed by the compressor's algorithm, so compress() gives the same bytes as the program's mode c for
any thread count. Importing the package registers the compression "qmsh" (extension .QMSH) with
fsspec when fsspec is installed, so that Dask and pandas open such files by name.
"""

from ._errors import EntryRefusedError, Error, TruncatedError
from ._file import QmshFile, open
from ._grep import Match, grep
from ._quillmarsh import (
    Compressor,
    Counters,
    Decompressor,
    compress,
    decompress,
    decompressed_size,
    library_version,
    library_version_number,
    map_pieces,
)
from ._version import __version__
from . import _filesystems

__all__ = [
    "Compressor",
    "Counters",
    "Decompressor",
    "EntryRefusedError",
    "Error",
    "Match",
    "QmshFile",
    "TruncatedError",
    "compress",
    "decompress",
    "decompressed_size",
    "grep",
    "library_version",
    "library_version_number",
    "map_pieces",
    "open",
    "__version__",
]
