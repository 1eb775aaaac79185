"""The Python example of README.md runs as a reader would run it."""

import re

from conftest import PROJECT


def test_readme_example(tmp_path, capsys, monkeypatch):
    readme = (PROJECT / "README.md").read_text()
    example = re.search(r"<!-- python example[^>]*-->\n```python\n(.*?)```", readme, re.S).group(1)
    monkeypatch.chdir(tmp_path)
    exec(compile(example, "README.md", "exec"), {})
    printed = capsys.readouterr().out
    assert "north sluice" in printed and "0.75" in printed
    assert (tmp_path / "levels.csv.QMSH").stat().st_size > 0
