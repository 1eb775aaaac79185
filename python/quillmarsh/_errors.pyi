from typing import Optional

class Error(Exception): ...

class TruncatedError(Error, EOFError):
    data: Optional[bytes]
    size: Optional[int]
    def __init__(self, message: str, data: Optional[bytes] = ..., size: Optional[int] = ...) -> None: ...

class EntryRefusedError(Error):
    data: bytes
    def __init__(self, message: str, data: bytes = ...) -> None: ...
