from distributed.diagnostics.plugin import WorkerPlugin

class QuillmarshPlugin(WorkerPlugin):
    name: str
    def setup(self, worker: object) -> None: ...
