"""airtrace.cli.services.records: every document the command line writes for people and programs
(JSON, CSV, lists of APs, report.html), in one text form each and through the one atomic writer.

Every JSON document has the shape `{"run": {...}, "aps": [...]}`. Its text comes in two forms:
results.json keeps device text exact (UTF-8), while `--json` on standard output escapes everything
beyond ASCII so that it survives any console encoding. A CSV cell that a spreadsheet would run as
a formula is written with a leading "'".
"""

from __future__ import annotations

import csv
import io
import json
import os
from collections.abc import Iterable, Mapping, Sequence
from pathlib import Path

from airtrace.workspace.atomic_files import replace_file

from .safe_text import for_spreadsheet


def document(run: Mapping[str, object], aps: Iterable[Mapping[str, object]]) -> dict[str, object]:
    return {"run": dict(run), "aps": [dict(ap) for ap in aps]}


def json_text(doc: Mapping[str, object], ascii_only: bool) -> str:
    """`doc` as indented JSON ending in a line break; `ascii_only` escapes all beyond ASCII."""
    return json.dumps(doc, indent=2, ensure_ascii=ascii_only) + "\n"


def csv_text(records: Iterable[Mapping[str, object]], fields: Sequence[str]) -> str:
    """`records` as CSV with a header row of `fields`.

    Values are written as text; a missing field, None included, is an empty cell. Text that a
    spreadsheet would run as a formula is written with a leading "'" (numbers stay numbers)."""
    text = io.StringIO()
    writer = csv.writer(text)
    writer.writerow(fields)
    for record in records:
        writer.writerow(_cell(record.get(field)) for field in fields)
    return text.getvalue()


def _cell(value: object) -> str:
    if value is None:
        return ""
    if isinstance(value, float):
        return f"{value:.2f}"
    if isinstance(value, int) and not isinstance(value, bool):
        return str(value)
    return for_spreadsheet(str(value))


def write_text(path: str | os.PathLike[str], text: str) -> Path:
    """Write `text` (UTF-8, line ends as given) to `path` in one step, creating its folder; the
    file gets the usual permissions of a new file (the umask decides who may read it)."""
    Path(path).parent.mkdir(parents=True, exist_ok=True)
    return replace_file(path, text.encode("utf-8"))


def write_json(path: str | os.PathLike[str], doc: Mapping[str, object]) -> Path:
    """A JSON file for programs: device text kept exact."""
    return write_text(path, json_text(doc, ascii_only=False))


def write_csv(
    path: str | os.PathLike[str], records: Iterable[Mapping[str, object]], fields: Sequence[str]
) -> Path:
    """A CSV file of `records` (see csv_text); returns the path."""
    return write_text(path, csv_text(records, list(fields)))


def write_lines(path: str | os.PathLike[str], lines: Iterable[str]) -> Path:
    """A file of one line per item, each ending in a line break."""
    return write_text(path, "".join(f"{line}\n" for line in lines))
