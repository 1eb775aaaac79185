import os
from typing import BinaryIO, NamedTuple, Optional, Sequence, Tuple, Union

from _typeshed import ReadableBuffer as Buffer

from ._quillmarsh import Search

_Pattern = Union[str, bytes]

class Match(NamedTuple):
    path: Optional[Union[str, bytes]]
    line_number: int
    byte_offset: int
    line: bytes
    spans: Tuple[Tuple[int, int], ...]
    before: Tuple[bytes, ...]
    after: Tuple[bytes, ...]

def grep(
    source: Union[str, os.PathLike[str], os.PathLike[bytes], Buffer, BinaryIO],
    patterns: Union[_Pattern, Sequence[_Pattern]],
    *,
    fixed_strings: bool = ...,
    ignore_case: bool = ...,
    word: bool = ...,
    invert: bool = ...,
    before: int = ...,
    after: int = ...,
    max_count: Optional[int] = ...,
) -> Search: ...
