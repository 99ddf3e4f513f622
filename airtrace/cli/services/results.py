"""airtrace.cli.services.results: results.json and results.csv, the record of every AP a run was
asked to poll, for people and scripts alike.

Both files are written as airtrace.cli.services.records writes every document: replaced whole,
so a reader never meets half a file, also when a run is interrupted while they are written.
"""

from __future__ import annotations

import json
from dataclasses import asdict, dataclass, fields
from datetime import datetime
from pathlib import Path

from .records import document, write_csv, write_json

JSON_FILE = "results.json"
CSV_FILE = "results.csv"

OK = "ok"
FAILED = "failed"
NOT_POLLED = "not_polled"
UNKNOWN = "unknown"  # an AP of a folder without results.json: how its poll ended is not known

NO_ACTION_NEEDED = "no action needed"
NOT_CHECKED = "not checked"


@dataclass
class ApRecord:
    """One AP that a run was asked to poll."""

    name: str
    address: str
    model: str
    site_tag: str = ""
    status: str = NOT_POLLED  # ok, failed, not_polled (or unknown: see UNKNOWN)
    reason: str = ""  # short, see airtrace.cli.services.reasons
    detail: str = ""  # the engine's full status text
    started: str = ""  # ISO 8601
    finished: str = ""
    log: str = ""  # the AP log's file name in the run folder
    group: str = ""  # after a flash check: the recovery group, "no action needed" or "not checked"
    controller: str = ""  # in a fleet's combined results: the controller profile of the AP


@dataclass
class RunInfo:
    folder: str
    controller: str
    command: str
    started: str
    finished: str = ""
    selection: str = ""
    stopped: str = ""  # "" for a run that ended by itself, "interrupted", or what ended it early


FIELDS = [f.name for f in fields(ApRecord)]
_RUN_FIELDS = [f.name for f in fields(RunInfo)]
# How many of the first fields a record must have (those without a default).
_REQUIRED = {"run": 4, "ap": 3}


def now_iso() -> str:
    """The local time with its offset, to the second: 2026-12-15T11:40:33+01:00."""
    return datetime.now().astimezone().isoformat(timespec="seconds")


def write_results(folder: str | Path, run: RunInfo, records: list[ApRecord]) -> Path:
    """Write results.json and results.csv into `folder`; the path of results.json."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    aps = [asdict(r) for r in records]
    write_json(folder / JSON_FILE, document(asdict(run), aps))
    write_csv(folder / CSV_FILE, aps, FIELDS)
    return folder / JSON_FILE


def read_results(folder: str | Path) -> tuple[RunInfo, list[ApRecord]]:
    """The run and its AP records from `folder`/results.json; ValueError naming the file if it
    is not one (FileNotFoundError when there is none)."""
    path = Path(folder) / JSON_FILE
    data = path.read_bytes()
    try:
        document = json.loads(data.decode("utf-8"))
        run = RunInfo(**_fields(document, "run", _RUN_FIELDS))
        aps = document.get("aps") if isinstance(document, dict) else None
        if not isinstance(aps, list):
            raise ValueError('"aps" is not a list of AP records')
        records = [ApRecord(**_fields({"ap": item}, "ap", FIELDS)) for item in aps]
    except (ValueError, KeyError, TypeError, RecursionError) as error:
        raise ValueError(f"{path} is not a results file of airtrace: {error}") from None
    return run, records


def _fields(document: object, key: str, names: list[str]) -> dict[str, str]:
    """The text fields `names` of the object under `key`; a missing one is empty."""
    item = document.get(key) if isinstance(document, dict) else None
    if not isinstance(item, dict):
        raise ValueError(f'"{key}" is not an object')
    wrong = [name for name in names if name in item and not isinstance(item[name], str)]
    if wrong:
        raise ValueError(f'"{wrong[0]}" of {key} is not a text')
    missing = [name for name in names[: _REQUIRED[key]] if name not in item]
    if missing:
        raise ValueError(f'"{missing[0]}" of {key} is missing')
    return {name: item[name] for name in names if name in item}
