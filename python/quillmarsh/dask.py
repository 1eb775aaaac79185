"""quillmarsh.grep over many QMSH files as a Dask bag: one task per file, or, for a large file
written with independent pieces, one per group of its pieces, each file opened through fsspec
where the task runs, so that a cluster's workers read them from their own storage. Import it as
``quillmarsh.dask``.
"""

import dask
import dask.bag
import fsspec

from ._grep import search_file
from ._grep_groups import place_group, plan_groups, search_group

# The text of a file that one task searches, at least: four pieces of qmsh --independent.
GROUP_SIZE = 256 << 20


def _file_matches(file, patterns, options):
    with file as source:
        return list(search_file(source, file.path, patterns, options))


def _plan(file, group_size):
    with file as raw:
        return plan_groups(raw, group_size)


def _group_matches(file, pieces, group, patterns, options):
    with file as raw:
        return search_group(raw, file.path, pieces, group, patterns, options)


def _file_partitions(file, patterns, options, group_size):
    """The delayed partitions of one file: its groups' matches, placed by the summaries of the
    groups before each."""
    pieces, groups = _plan(file, group_size)
    if len(groups) == 1:
        return [dask.delayed(_file_matches)(file, patterns, options)]
    searched = [dask.delayed(_group_matches, nout=2)(file, pieces, group, patterns, options) for group in groups]
    summaries = [summary for _, summary in searched]
    return [
        dask.delayed(place_group)(matches, summaries[:index], options) for index, (matches, _) in enumerate(searched)
    ]


def grep(urlpath, patterns, *, fixed_strings=False, ignore_case=False, word=False, invert=False, before=0, after=0,
         max_count=None, storage_options=None, group_size=GROUP_SIZE):
    """The matches of ``patterns`` in each QMSH file of ``urlpath`` (a path, a glob, a list of them,
    or URLs that fsspec knows, with ``storage_options`` for their filesystem), as a Dask bag of
    quillmarsh.Match objects, in the order of the files and of their lines.

    The keywords are those of quillmarsh.grep; each Match's ``path`` is the file's path in its
    filesystem. Max_count counts within each file, as in grep.

    A file is one partition, searched by one task, unless it was written with independent pieces
    (``qmsh --independent``) and holds more than ``group_size`` bytes of text: it is then cut at
    its pieces into groups of at least that much text, a partition each, searched side by side.
    A line that crosses a group's end is searched, whole, with the group it starts in, and the
    line numbers, the before-context and max_count run across the groups as over the whole file.
    Making the bag reads each file that may hold that much text (more than ``group_size`` / 22
    bytes) once, to map its pieces (a scan of its token headers); nothing else is read until the
    bag is computed.
    """
    options = (fixed_strings, ignore_case, word, invert, before, after, max_count)
    if not isinstance(group_size, int) or isinstance(group_size, bool) or group_size <= 0:
        raise ValueError(f"group_size must be a number of bytes above 0, not {group_size!r}")
    search_file(b"", None, patterns, options).close()  # a pattern or an option refused at once, not in a task
    files = fsspec.open_files(urlpath, mode="rb", **(storage_options or {}))
    if not files:
        raise FileNotFoundError(f"no file matches {urlpath!r}")
    partitions = [partition for file in files for partition in _file_partitions(file, patterns, options, group_size)]
    return dask.bag.from_delayed(partitions)
