"""airtrace.cli.presentation.output: results for other programs: `--json` on standard output, `--csv
FILE`.

With `--json` a command prints one JSON document on standard output and nothing else there: its
console (progress, tables, messages) goes to standard error, so `airtrace inventory --json | jq`
works. Every document has the same shape, `{"run": {...}, "aps": [...]}`: facts about the run and
one record per AP.
"""

from __future__ import annotations

import argparse
import sys
from collections.abc import Iterable, Mapping, Sequence
from pathlib import Path
from typing import Any, TextIO

from rich.console import Console

from ..services.records import document, json_text, write_csv
from .safe_console import SafeConsole

# The fields of an AP as the controller lists it.
ROW_FIELDS = ("name", "address", "model", "site_tag")


def add_output_options(parser: argparse.ArgumentParser, csv_file: bool = False) -> None:
    """Give a subcommand `--json` (and `--csv FILE` where a table is its natural result)."""
    parser.add_argument(
        "--json",
        action="store_true",
        help="print the records as one JSON document on stdout (messages go to stderr)",
    )
    if csv_file:
        parser.add_argument(
            "--csv", metavar="FILE", type=Path, help="also write the records as CSV"
        )


def wants_json(args: argparse.Namespace) -> bool:
    return bool(getattr(args, "json", False))


def console_for(args: argparse.Namespace) -> Console:
    """The console of a command: standard error when standard output carries JSON."""
    # Bound to the stream of the start, not to whatever sys.stdout is later: while the modules'
    # prints are redirected into the log, an echo of the log must not land there too.
    return SafeConsole(file=sys.stderr if wants_json(args) else sys.stdout, soft_wrap=True)


def row_record(row: Any) -> dict[str, str]:
    """One AP of the controller's list (an ApRow) as a record."""
    return {"name": row.name, "address": row.ip, "model": row.model, "site_tag": row.site_tag}


def print_json(doc: Mapping[str, object], stream: TextIO | None = None) -> None:
    """Print `doc` as JSON. ASCII escapes keep it intact on any console encoding."""
    stream = sys.stdout if stream is None else stream
    stream.write(json_text(doc, ascii_only=True))
    stream.flush()


def emit(
    ctx: Any,
    args: argparse.Namespace,
    run: Mapping[str, object],
    aps: Iterable[Mapping[str, object]],
    fields: Sequence[str] = ROW_FIELDS,
) -> None:
    """What `--json` and `--csv` ask of a command that has its records: the JSON document on
    standard output, the CSV file (its path shown on the console)."""
    aps = list(aps)
    csv_path = getattr(args, "csv", None)
    if csv_path is not None:
        written = write_csv(csv_path, aps, fields)
        ctx.console.print(f"CSV written to {written}", markup=False, highlight=False)
    if wants_json(args):
        print_json(document(run, aps))
