"""What help() and an editor show: docstrings on every public object and stubs that cover them."""

import ast
import inspect
import pathlib

import quillmarsh

PUBLIC = [name for name in quillmarsh.__all__ if name != "__version__"]


def stub_names():
    names = set()
    for stub in pathlib.Path(quillmarsh.__file__).parent.glob("*.pyi"):
        for node in ast.parse(stub.read_text()).body:
            if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
                names.add(node.name)
            elif isinstance(node, ast.AnnAssign):
                names.add(node.target.id)
    return names


def test_every_public_name_is_documented_and_typed():
    assert (pathlib.Path(quillmarsh.__file__).parent / "py.typed").is_file()
    assert set(PUBLIC) <= stub_names()
    for name in PUBLIC:
        value = getattr(quillmarsh, name)
        if callable(value):
            assert inspect.getdoc(value), name
    for cls in (quillmarsh.Compressor, quillmarsh.Decompressor, quillmarsh.QmshFile):
        for member in ("compress", "decompress", "flush", "read", "write", "seek"):
            if hasattr(cls, member):
                assert inspect.getdoc(getattr(cls, member)), f"{cls.__name__}.{member}"
    assert "compress(data, *, near_distance=False, threads=0, independent=None) -> bytes" in quillmarsh.compress.__doc__
    assert "fsspec" in quillmarsh.__doc__
