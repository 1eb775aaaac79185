"""quillmarsh.grep over many QMSH files as a Dask bag: one task per file, each file opened
through fsspec where the task runs, so that a cluster's workers read them from their own
storage. Import it as ``quillmarsh.dask``.
"""

import dask
import dask.bag
import fsspec

from ._grep import search_file


def _file_matches(file, patterns, options):
    with file as source:
        return list(search_file(source, file.path, patterns, options))


def grep(urlpath, patterns, *, fixed_strings=False, ignore_case=False, word=False, invert=False, before=0, after=0,
         max_count=None, storage_options=None):
    """The matches of ``patterns`` in each QMSH file of ``urlpath`` (a path, a glob, a list of them,
    or URLs that fsspec knows, with ``storage_options`` for their filesystem), as a Dask bag of
    quillmarsh.Match objects with one partition per file, in the order of the files.

    The keywords are those of quillmarsh.grep; each Match's ``path`` is the file's path in its
    filesystem. Max_count counts within each file, as in grep. Nothing is read until the bag is
    computed.
    """
    options = (fixed_strings, ignore_case, word, invert, before, after, max_count)
    search_file(b"", None, patterns, options).close()  # a pattern or an option refused at once, not in a task
    files = fsspec.open_files(urlpath, mode="rb", **(storage_options or {}))
    if not files:
        raise FileNotFoundError(f"no file matches {urlpath!r}")
    return dask.bag.from_delayed([dask.delayed(_file_matches)(file, patterns, options) for file in files])
