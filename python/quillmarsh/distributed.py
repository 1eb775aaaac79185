"""A worker plugin that has every worker of a dask.distributed cluster know the QMSH codec.

fsspec finds a compression by the name its package registered on import, so each worker process
must import quillmarsh before it opens a .QMSH file. Register the plugin once on the client; the
scheduler hands it to every worker, present and future::

    client.register_worker_plugin(quillmarsh.distributed.QuillmarshPlugin())

(A worker started by hand may instead be given ``--preload quillmarsh``.)
"""

from distributed.diagnostics.plugin import WorkerPlugin


class QuillmarshPlugin(WorkerPlugin):
    """Imports quillmarsh on each worker, which registers the compression "qmsh" with fsspec."""

    name = "quillmarsh"

    def setup(self, worker):
        import quillmarsh  # noqa: F401  (the import registers the codec)
