"""The compression "qmsh" for fsspec, and so for Dask and pandas: files ending in .QMSH (fsspec
compares extensions in lower case) open through QmshFile when compression="infer" or "qmsh"."""

from ._file import QmshFile


def open_for_fsspec(infile, mode="rb", **kwargs):
    """fsspec's compression callback: the file object `infile` read or written as QMSH."""
    return QmshFile(infile, mode[0] + "b", **kwargs)


def register():
    """Registers the compression with fsspec; nothing happens without fsspec."""
    try:
        from fsspec.compression import register_compression
    except ImportError:
        return
    register_compression("qmsh", open_for_fsspec, "qmsh", force=True)


register()
