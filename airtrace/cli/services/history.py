"""airtrace.cli.services.history: the runs of a working folder, recorded in data/history.sqlite so
that they can be listed, shown and compared without reading every run folder again.

A run is recorded after its files are written, one transaction per run, and recording the same
run folder again replaces its rows. The run folders stay the source of truth: a command whose
recording fails (the file busy past its timeout, damaged) leaves the run in its folder only, and
the next command catches up, recording every run folder whose results.json changed since its
row was written (`catch_up`). `rebuild` makes the whole history again from the run folders,
those of older versions without results.json included.

Each AP keeps its poll outcome, its verdict and, where the analysis judged it, its flash state
(images, boot partition, integrity, free flash), together with its identity across runs: the
serial number its log's run header gives, else its name and address (`ap_key`).
"""

from __future__ import annotations

import os
import sqlite3
from collections import Counter
from collections.abc import Callable, Iterable, Mapping
from dataclasses import asdict, dataclass, field, fields
from pathlib import Path
from typing import Any

from airtrace.errors import UserError
from airtrace.workspace.profiles import profile_folder, profile_names

from . import ap_logs
from .ap_findings import FLASH_FIELDS, REPORT_FIELDS, judged_row, results_from_logs
from .history_db import HistoryUnusable, history_path, opened, transaction
from .results import FIELDS, JSON_FILE, RunInfo, read_results

__all__ = [
    "AP_FIELDS",
    "HistoryUnusable",
    "Rebuilt",
    "RunSummary",
    "catch_up",
    "history_path",
    "list_runs",
    "rebuild",
    "record_run",
    "run_detail",
]

# An AP as the history gives it back: its results fields, its flash state, then its identity.
AP_FIELDS = (*REPORT_FIELDS, "serial", "ap_key")
_RUN_FIELDS = [f.name for f in fields(RunInfo) if f.name != "folder"]
_BOOLEAN_FIELDS = {"primary_buggy", "backup_buggy", "integrity_failed", "low_memory"}
_HEAD_BYTES = 4096  # how far into an AP log its first run header is looked for
_AP_COLUMNS = ("run_id", "position", "ap_key", "serial", *FIELDS, *FLASH_FIELDS)
_INSERT_AP = (
    f"INSERT INTO aps ({', '.join(c if c != 'group' else 'verdict' for c in _AP_COLUMNS)}) "
    f"VALUES ({', '.join('?' * len(_AP_COLUMNS))})"
)

Analysis = Callable[[], Any]  # gives the BootAudit module, loaded when first needed


@dataclass
class RunSummary:
    """A run as `airtrace runs` lists it."""

    name: str
    folder: str
    controller: str
    command: str
    selection: str
    started: str
    finished: str
    stopped: str
    aps: int
    verdicts: dict[str, int] = field(default_factory=dict)  # "" (not analysed) left out
    statuses: dict[str, int] = field(default_factory=dict)


@dataclass
class Rebuilt:
    runs: int  # run folders recorded
    set_aside: str = ""  # where a damaged history file was moved, "" when none was


def record_run(
    workdir: Path, folder: str, run: RunInfo, aps: Iterable[Mapping[str, object]]
) -> None:
    """Record the run in `folder` with its APs (their results fields and, where known, their
    flash state); HistoryUnusable when the history cannot take it now."""
    source = _source(folder)
    with opened(history_path(workdir)) as db:
        known = _serials(db, folder)
        rows = [_ap_values(folder, ap, known) for ap in aps]
        _store(db, workdir, folder, source, run, rows)


def catch_up(workdir: Path, analysis: Analysis) -> list[str]:
    """Record every run folder whose results.json is newer than its row, or has none; the names
    of the runs recorded. HistoryUnusable when the history cannot be used now."""
    path = history_path(workdir)
    if not path.parent.is_dir():
        return []
    with opened(path) as db:
        known = dict(db.execute("SELECT folder, source FROM runs").fetchall())
        folders = {_key(str(p.parent)) for p in _data_folders(workdir, with_results=True)}
        folders.update(f for f in known if os.path.isfile(os.path.join(f, JSON_FILE)))
        behind = sorted(f for f in folders if known.get(f) != _source(f))
        recorded = []
        for folder in behind:
            source = _source(folder)  # before the files are read: a newer one is seen as such
            found = _from_folder(folder, analysis, _serials(db, folder))
            if found is not None and _store(db, workdir, folder, source, *found):
                recorded.append(_shown_folder(workdir, folder))
        return recorded


def rebuild(workdir: Path, analysis: Analysis) -> Rebuilt:
    """The history made again from the run folders under data/ (and from the folders elsewhere
    that it had recorded, where they still exist). A history file that cannot be read is moved
    aside first; one busy past its timeout ends with UserError."""
    path = history_path(workdir)
    set_aside = ""
    try:
        with opened(path) as db:
            known = [row[0] for row in db.execute("SELECT folder FROM runs")]
    except HistoryUnusable as unusable:
        if unusable.busy:
            raise UserError(f"{path} is busy ({unusable.why}); try again") from None
        set_aside = _set_aside(path)
        known = []
    folders = {_key(str(p)) for p in _data_folders(workdir, with_results=False)}
    folders.update(f for f in known if os.path.isdir(f))
    kept = {}
    for folder in sorted(folders):
        source = _source(folder)
        found = _from_folder(folder, analysis, {})
        if found is not None:
            kept[folder] = (source, *found)
    try:
        with opened(path) as db:
            for folder, (source, run, aps) in kept.items():
                _store(db, workdir, folder, source, run, aps)
            with transaction(db):
                gone = [f for (f,) in db.execute("SELECT folder FROM runs") if f not in kept]
                db.executemany("DELETE FROM runs WHERE folder = ?", [(f,) for f in gone])
    except HistoryUnusable as unusable:
        raise UserError(f"{path} cannot be written ({unusable.why}); try again") from None
    return Rebuilt(len(kept), set_aside)


def list_runs(workdir: Path) -> list[RunSummary]:
    """Every recorded run, the oldest first."""
    path = history_path(workdir)
    if not path.is_file():
        return []
    with opened(path) as db:
        counts: dict[int, tuple[Counter[str], Counter[str]]] = {}
        for run_id, verdict, status, number in db.execute(
            "SELECT run_id, verdict, status, count(*) FROM aps GROUP BY run_id, verdict, status"
        ):
            verdicts, statuses = counts.setdefault(run_id, (Counter(), Counter()))
            if verdict:
                verdicts[verdict] += number
            statuses[status] += number
        summaries = []
        for row in db.execute(f"SELECT id, {_run_columns()} FROM runs ORDER BY started, name"):
            run_id, name, folder, *facts = row
            verdicts, statuses = counts.get(run_id, (Counter(), Counter()))
            summaries.append(
                RunSummary(
                    name=name,
                    folder=_shown_folder(workdir, folder),
                    **dict(zip(_RUN_FIELDS, facts, strict=True)),
                    aps=statuses.total(),
                    verdicts=dict(verdicts),
                    statuses=dict(statuses),
                )
            )
        return summaries


def run_detail(workdir: Path, run: str) -> tuple[dict[str, object], list[dict[str, object]]] | None:
    """The recorded run named `run` (its name as `list_runs` gives it, or its folder) and its
    APs in selection order; None when the history holds no such run."""
    path = history_path(workdir)
    if not path.is_file():
        return None
    with opened(path) as db:
        candidates = [run]
        if os.path.isdir(run) or os.path.isdir(workdir / run):
            candidates = [_key(run if os.path.isdir(run) else str(workdir / run)), run]
        found = None
        for wanted in candidates:
            found = db.execute(
                f"SELECT id, {_run_columns()} FROM runs WHERE folder = ? OR name = ?",
                (wanted, wanted),
            ).fetchone()
            if found is not None:
                break
        if found is None:
            return None
        run_id, name, folder, *facts = found
        facts_of_run = {
            "name": name,
            "folder": _shown_folder(workdir, folder),
            **dict(zip(_RUN_FIELDS, facts, strict=True)),
        }
        columns = [c if c != "group" else "verdict" for c in AP_FIELDS]
        cursor = db.execute(
            f"SELECT {', '.join(columns)} FROM aps WHERE run_id = ? ORDER BY position", (run_id,)
        )
        aps = [_ap_record(values) for values in cursor]
        return facts_of_run, aps


def _run_columns() -> str:
    return ", ".join(["name", "folder", *_RUN_FIELDS])


def _ap_record(values: Iterable[object]) -> dict[str, object]:
    record = dict(zip(AP_FIELDS, values, strict=True))
    for name in _BOOLEAN_FIELDS:
        if record[name] is not None:
            record[name] = bool(record[name])
    return record


def _store(
    db: sqlite3.Connection,
    workdir: Path,
    folder: str,
    source: str,
    run: RunInfo,
    aps: list[tuple[object, ...]],
) -> bool:
    """One run and its APs in one transaction, replacing what the history held of its folder;
    `source` is the stamp of the results.json they were read from (see _source). False, and
    nothing stored, when that file was replaced since: the newer one is recorded instead, by the
    command that wrote it or by the next catch-up."""
    key = _key(folder)
    facts = asdict(run)
    with transaction(db):
        if _source(key) != source:
            return False
        db.execute("DELETE FROM runs WHERE folder = ?", (key,))  # its APs go with it
        cursor = db.execute(
            f"INSERT INTO runs (name, folder, {', '.join(_RUN_FIELDS)}, source) "
            f"VALUES ({', '.join('?' * (len(_RUN_FIELDS) + 3))})",
            (_name(workdir, key), key, *(facts[f] or "" for f in _RUN_FIELDS), source),
        )
        run_id = cursor.lastrowid
        db.executemany(_INSERT_AP, [(run_id, position, *ap) for position, ap in enumerate(aps, 1)])
    return True


def _serials(db: sqlite3.Connection, folder: str) -> dict[str, str]:
    """The serial numbers the history holds of the run folder's AP logs, by log file name: the
    first run header of a log does not change, so a run recorded again (its poll, then its
    analysis) does not read every log again for them."""
    found = db.execute(
        "SELECT aps.log, aps.serial FROM aps JOIN runs ON runs.id = aps.run_id "
        "WHERE runs.folder = ? AND aps.serial != ''",
        (_key(folder),),
    )
    return {os.path.basename(log): serial for log, serial in found}


def _ap_values(
    folder: str, ap: Mapping[str, object], known: Mapping[str, str]
) -> tuple[object, ...]:
    """An AP's column values after run_id and position: its identity, results fields and flash
    state. `known`: serial numbers by log file name, read before."""
    log = str(ap.get("log") or "")
    serial = known.get(os.path.basename(log)) or (_serial(os.path.join(folder, log)) if log else "")
    name, address = str(ap.get("name") or ""), str(ap.get("address") or "")
    ap_key = f"sn:{serial}" if serial else f"na:{name}@{address}"
    results = (str(ap.get(f) or "") for f in FIELDS)
    return (ap_key, serial, *results, *(ap.get(f) for f in FLASH_FIELDS))


def _serial(path: str) -> str:
    """The serial number in the first run header of the AP log at `path`, "" where none."""
    try:
        with open(path, "rb") as log:
            head = log.read(_HEAD_BYTES)
    except OSError:
        return ""
    lines = head.decode("utf-8", errors="ignore").splitlines()
    for line in lines[:-1] if len(head) == _HEAD_BYTES else lines:  # whole lines only
        records = ap_logs.parse_log(line)
        if records:
            return records[0].header.get("SN", "")
    return ""


def _from_folder(
    folder: str, analysis: Analysis, known: Mapping[str, str]
) -> tuple[RunInfo, list[tuple[object, ...]]] | None:
    """A run folder's run and AP values, read from its files: results.json, with the flash state
    of every AP it gives a verdict of the analysis, or else the AP logs (outcome unknown, no
    verdict). None for a folder that holds neither a results file nor an AP log."""
    if os.path.isfile(os.path.join(folder, JSON_FILE)):
        try:
            run, records = read_results(folder)
        except ValueError:
            return None
    else:
        try:
            run, records = results_from_logs(folder, analysis(), lambda name: None)
        except (UserError, OSError):
            return None
    return run, [_ap_values(folder, judged_row(folder, r, analysis), known) for r in records]


def _data_folders(workdir: Path, with_results: bool) -> list[Path]:
    """The run folders under data/ (data/YYYY/MM/DD/RUNn) and under each controller profile's
    data/ (controllers/NAME/data/YYYY/MM/DD/RUNn): their results.json files, or with
    `with_results` False the folders themselves."""
    found: list[Path] = []
    for data in _data_roots(workdir).values():
        if with_results:
            found += data.glob(f"*/*/*/*/{JSON_FILE}")
        else:
            found += (p for p in data.glob("*/*/*/*") if p.is_dir())
    return sorted(found)


def _data_roots(workdir: Path) -> dict[str, Path]:
    """The data/ folders of the working folder: "" for its own, the profile's name for each
    controller profile's."""
    roots = {"": workdir / "data"}
    for name in profile_names(workdir):
        roots[name] = profile_folder(workdir, name) / "data"
    return roots


def _key(folder: str) -> str:
    """The one text that names a run folder in the history, however it was reached."""
    return os.path.realpath(folder)


def _name(workdir: Path, key: str) -> str:
    """A run's name: its folder under data/ (2026/12/15/RUN3), under a controller profile's data/
    with the profile's name in front (wlc2/2026/12/15/RUN3), else the folder's whole path."""
    for profile, root in _data_roots(workdir).items():
        relative = os.path.relpath(key, _key(str(root)))
        if not (relative.startswith(os.pardir) or os.path.isabs(relative)):
            return Path(profile, relative).as_posix()
    return key


def _shown_folder(workdir: Path, key: str) -> str:
    """The folder as a person types it: relative to the working folder where it lies inside."""
    relative = os.path.relpath(key, _key(str(workdir)))
    return key if relative.startswith(os.pardir) else relative


def _source(folder: str) -> str:
    """What tells whether the folder's results.json changed since it was recorded."""
    try:
        found = os.stat(os.path.join(folder, JSON_FILE))
    except OSError:
        return ""
    return f"{found.st_mtime_ns}:{found.st_size}:{found.st_ino}"


def _set_aside(path: Path) -> str:
    """Move a history file that cannot be used (and its journal files) out of the way."""
    aside = path.with_name(path.name + ".damaged")
    for suffix in ("", "-wal", "-shm"):
        try:
            os.replace(f"{path}{suffix}", f"{aside}{suffix}")
        except FileNotFoundError:
            pass
    return str(aside)
