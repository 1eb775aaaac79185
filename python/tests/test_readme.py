"""The Python examples of README.md run as a reader would run them, one after the other."""

import re

from conftest import PROJECT


def test_readme_example(tmp_path, capsys, monkeypatch):
    readme = (PROJECT / "README.md").read_text()
    examples = re.findall(r"<!-- python example[^>]*-->\n```python\n(.*?)```", readme, re.S)
    monkeypatch.chdir(tmp_path)
    for example in examples:
        exec(compile(example, "README.md", "exec"), {})
    printed = capsys.readouterr().out
    assert "north sluice" in printed and "0.75" in printed
    assert (tmp_path / "levels.csv.QMSH").stat().st_size > 0
    assert "2 b'February: the heron returns' ((14, 19),) (b'January: ice on the cuts',)" in printed
    assert "3 b'March: the sluice opens' ((11, 17),) (b'February: the heron returns',)" in printed
