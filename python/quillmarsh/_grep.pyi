import os
from typing import BinaryIO, Iterator, NamedTuple, Optional, Sequence, Tuple, Union

from _typeshed import ReadableBuffer as Buffer

_Pattern = Union[str, bytes]

class Match(NamedTuple):
    path: Optional[Union[str, bytes]]
    line_number: int
    byte_offset: int
    line: bytes
    spans: Tuple[Tuple[int, int], ...]
    before: Tuple[bytes, ...]
    after: Tuple[bytes, ...]

class Search(Iterator[Match]):
    def __next__(self) -> Match: ...
    def close(self) -> None: ...
    @property
    def matcher_path(self) -> str: ...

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
