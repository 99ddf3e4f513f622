"""The command line's layers import downwards only, and the lab imports nothing of the command
line (see airtrace/cli/__init__.py)."""

from __future__ import annotations

import ast
from pathlib import Path

import airtrace

ROOT = Path(airtrace.__file__).parent
LAYERS = ["commands", "host", "presentation", "services"]  # each may import those after it


def _imported(path: Path) -> set[str]:
    """The absolute names of the airtrace modules that `path` imports."""
    package = ".".join(path.relative_to(ROOT.parent).with_suffix("").parts[:-1])
    names = set()
    for node in ast.walk(ast.parse(path.read_text(encoding="utf-8"))):
        if isinstance(node, ast.ImportFrom):
            base = package.rsplit(".", node.level - 1)[0] if node.level else ""
            module = ".".join(part for part in (base, node.module or "") if part)
            names.update(f"{module}.{alias.name}" for alias in node.names)
        elif isinstance(node, ast.Import):
            names.update(alias.name for alias in node.names)
    return {name for name in names if name.startswith("airtrace.")}


def test_each_layer_imports_only_the_layers_below_it():
    wrong = []
    for rank, layer in enumerate(LAYERS):
        for path in sorted((ROOT / "cli" / layer).glob("*.py")):
            for name in _imported(path):
                parts = name.split(".")
                if parts[1] == "cli" and parts[2] in LAYERS[:rank]:
                    wrong.append(f"{path.relative_to(ROOT)} imports {name}")
    assert wrong == []


def test_the_lab_imports_nothing_of_the_command_line():
    wrong = [
        f"{path.relative_to(ROOT)} imports {name}"
        for path in sorted((ROOT / "lab").rglob("*.py"))
        for name in _imported(path)
        if name.startswith("airtrace.cli")
    ]
    assert wrong == []
