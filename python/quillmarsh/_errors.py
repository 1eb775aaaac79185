"""The exceptions of the quillmarsh package."""


class Error(Exception):
    """A failure of the QMSH library that no built-in exception describes."""


class TruncatedError(Error, EOFError):
    """A QMSH stream that ends inside a token.

    ``data`` holds the complete part of the stream that the failing call decoded (the bytes it
    would have returned: every complete token, and the bytes of a cut literal run that arrived),
    or None where only its size was asked for; ``size`` is that part's length in bytes.
    """

    def __init__(self, message, data=None, size=None):
        super().__init__(message)
        self.data = data
        self.size = len(data) if size is None and data is not None else size

    def __reduce__(self):
        return (type(self), (self.args[0] if self.args else "", self.data, self.size))


class EntryRefusedError(Error):
    """A stream entered at one of its pieces (Decompressor(entered=True)) whose match reaches before
    that piece: the piece is no independent one, and is to be decoded from an earlier piece.

    ``data`` holds the bytes that the failing call decoded before that match, which are right.
    """

    def __init__(self, message, data=b""):
        super().__init__(message)
        self.data = data

    def __reduce__(self):
        return (type(self), (self.args[0] if self.args else "", self.data))
