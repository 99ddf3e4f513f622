"""airtrace.cli.services.known_families: the image family each AP runs, as its "show version" in
a log told it: from the logs of recent runs (so that a second image download needs no first pass)
or from the log of this run's first pass.

Run folders are DATA_ROOT/YYYY/MM/DD/RUNn; an AP's log is "<device>_<safe name>.log" in the run
folder, in its not_checked/ folder (a flash check moves it there) or in the folder of an image
download's first pass. Only a run record of the AP itself (its name and address in the header)
counts, and only one whose time stamp is no older than the age allowed.
"""

from __future__ import annotations

import os
import re
from collections.abc import Callable, Iterable, Iterator
from dataclasses import dataclass
from datetime import date, datetime, timedelta
from pathlib import Path

from . import ap_logs
from .image_family import family_of_show_version

SHOW_VERSION = "show version"
FIRST_PASS_FOLDER = "family_check"  # beside an image download's AP logs: its first pass
_LOG_FOLDERS = ("", "not_checked", FIRST_PASS_FOLDER)
_AGE = re.compile(r"(\d+)([mhd])", re.ASCII)
_UNITS = {"m": "minutes", "h": "hours", "d": "days"}

ApKey = tuple[str, str]  # (name, address)


@dataclass(frozen=True)
class KnownFamily:
    family: str
    log: str  # the log that told it
    timestamp: str  # the run header's time stamp

    @property
    def source(self) -> str:
        return f"show version of {self.timestamp} in {self.log}"


def parse_age(text: str) -> timedelta:
    """An age such as "30m", "2h" or "7d" ("0": none); ValueError for anything else."""
    if text.strip() == "0":
        return timedelta(0)
    match = _AGE.fullmatch(text.strip())
    if not match:
        raise ValueError(f"{text!r} is no age: give minutes, hours or days, as 30m, 2h or 7d")
    return timedelta(**{_UNITS[match[2]]: int(match[1])})


def family_in_log(path: str, key: ApKey, not_before: datetime | None = None) -> KnownFamily | None:
    """The family that the last run record of the AP `key` in the log at `path` shows in its
    "show version" output, if that record is not older than `not_before`."""
    try:
        records = ap_logs.read_log(path)
    except OSError:
        return None
    for record in reversed(records):
        if record.identity != key:
            continue
        stamp = record.header.get("timestamp", "")
        if not_before is not None and not _not_older(stamp, not_before):
            continue
        for block in reversed(record.blocks):
            if ap_logs.normalised(block.command) == SHOW_VERSION and block.lines:
                family = family_of_show_version("\n".join(block.lines))
                if family is not None:
                    return KnownFamily(family, path, stamp)
    return None


def _not_older(stamp: str, not_before: datetime) -> bool:
    try:
        return datetime.fromisoformat(stamp) >= not_before
    except ValueError:
        return False


def recent_families(
    data_root: Path,
    keys: Iterable[ApKey],
    log_suffix: Callable[[str], str],
    max_age: timedelta,
    now: datetime | None = None,
) -> dict[ApKey, KnownFamily]:
    """The newest family known for each AP of `keys` from the logs of runs no older than
    `max_age`. `log_suffix(name)` is the end of an AP's log file name ("_<safe name>.log"),
    whatever device label the run used."""
    if max_age <= timedelta(0):
        return {}
    now = now or datetime.now()
    not_before = now - max_age
    wanted: dict[str, list[ApKey]] = {}
    for key in keys:
        wanted.setdefault(log_suffix(key[0]), []).append(key)
    found: dict[ApKey, KnownFamily] = {}
    for folder in _log_folders(data_root, not_before.date(), now.date()):
        for entry in _entries(folder):
            suffix = next((s for s in wanted if entry.endswith(s)), None)
            if suffix is None:
                continue
            for key in wanted[suffix]:
                known = family_in_log(os.path.join(folder, entry), key, not_before)
                if known is not None and (
                    key not in found or known.timestamp > found[key].timestamp
                ):
                    found[key] = known
    return found


def _log_folders(data_root: Path, first: date, last: date) -> Iterator[str]:
    day = first
    while day <= last:
        dated = data_root / f"{day.year:04d}" / f"{day.month:02d}" / f"{day.day:02d}"
        for run in _entries(str(dated)):
            if run.startswith("RUN"):
                for sub in _LOG_FOLDERS:
                    yield os.path.join(dated, run, sub) if sub else os.path.join(dated, run)
        day += timedelta(days=1)


def _entries(folder: str) -> list[str]:
    try:
        return sorted(os.listdir(folder))
    except OSError:
        return []
