import io
import os
from typing import BinaryIO, Literal, Optional, Union, overload

from _typeshed import ReadableBuffer as Buffer, WriteableBuffer

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_BinaryMode = Literal["r", "rb", "w", "wb", "x", "xb"]
_TextMode = Literal["rt", "wt", "xt"]

class QmshFile(io.BufferedIOBase):
    def __init__(
        self,
        file: Union[_Path, BinaryIO],
        mode: _BinaryMode = ...,
        *,
        near_distance: bool = ...,
        threads: int = ...,
        independent: Union[int, bool, None] = ...,
    ) -> None: ...
    @property
    def name(self) -> Union[str, bytes]: ...
    @property
    def mode(self) -> str: ...
    def read(self, size: Optional[int] = ...) -> bytes: ...
    def read1(self, size: Optional[int] = ...) -> bytes: ...
    def readinto(self, buffer: WriteableBuffer) -> int: ...
    def readinto1(self, buffer: WriteableBuffer) -> int: ...
    def peek(self, size: int = ...) -> bytes: ...
    def readline(self, size: Optional[int] = ...) -> bytes: ...
    def write(self, data: Buffer) -> int: ...
    def seek(self, offset: int, whence: int = ...) -> int: ...
    def tell(self) -> int: ...

@overload
def open(
    file: Union[_Path, BinaryIO],
    mode: _BinaryMode = ...,
    *,
    near_distance: bool = ...,
    threads: int = ...,
    independent: Union[int, bool, None] = ...,
    encoding: None = ...,
    errors: None = ...,
    newline: None = ...,
) -> QmshFile: ...
@overload
def open(
    file: Union[_Path, BinaryIO],
    mode: _TextMode,
    *,
    near_distance: bool = ...,
    threads: int = ...,
    independent: Union[int, bool, None] = ...,
    encoding: Optional[str] = ...,
    errors: Optional[str] = ...,
    newline: Optional[str] = ...,
) -> io.TextIOWrapper: ...
