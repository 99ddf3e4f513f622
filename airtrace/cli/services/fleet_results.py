"""airtrace.cli.services.fleet_results: one run made of the runs of several controllers.

A fleet runs one command per controller, each in its own run folder (a profile's under
controllers/NAME/data/). The combined run folder lies in the working folder's data/, numbered as
the engine numbers its run folders (RUN followed by the largest number there plus one, made
exclusively), so that neither takes the other's. Its results name every AP of every controller's
run once, with its controller and its log as a path from the combined folder to the
controller's run folder. The AP lists of a flash check's groups stay in each controller's run
folder, where its own check wrote them: `--from-list` works on one controller.
"""

from __future__ import annotations

import os
from collections.abc import Callable, Sequence
from dataclasses import asdict, dataclass, field
from datetime import datetime
from pathlib import Path
from typing import Any

from .ap_findings import judged_row
from .recovery import NO_ACTION_NEEDED
from .results import ApRecord, RunInfo, read_results
from .verdicts import group_list_name

RUN_PREFIX = "RUN"
RUN_PARTS = 4  # YYYY/MM/DD/RUNn under data/


@dataclass
class ControllerRun:
    """What one controller's command left: its run folder and records, or why there are none."""

    controller: str
    exit_code: int
    folder: str = ""  # its run folder, "" when it left none
    run: RunInfo | None = None
    records: list[ApRecord] = field(default_factory=list)
    problem: str = ""  # why it has no results: its last line of errors, or the unreadable file


def new_run_folder(data_root: Path, now: datetime | None = None) -> Path:
    """A new run folder data_root/YYYY/MM/DD/RUNn, made here and now; n follows the largest run
    number of the day (as the engine counts: "RUN" removed, the rest read as a number), and the
    next one is tried when another command took it meanwhile."""
    now = now or datetime.now()
    day = data_root / f"{now.year:04d}" / f"{now.month:02d}" / f"{now.day:02d}"
    day.mkdir(parents=True, exist_ok=True)
    numbers = [
        number
        for entry in os.scandir(day)
        if entry.is_dir() and (number := _run_number(entry.name)) is not None
    ]
    number = max(numbers, default=0) + 1
    while True:
        folder = day / f"{RUN_PREFIX}{number}"
        try:
            folder.mkdir()
            return folder
        except FileExistsError:
            number += 1


def _run_number(name: str) -> int | None:
    if not name.startswith(RUN_PREFIX):
        return None
    try:
        return int(name.replace(RUN_PREFIX, ""))
    except ValueError:
        return None


def run_folder_of(reported: str, data_root: Path) -> Path | None:
    """The run folder (data_root/YYYY/MM/DD/RUNn) that holds the folder a command reported, or
    None when it lies outside data_root."""
    try:
        parts = Path(os.path.realpath(reported)).relative_to(os.path.realpath(data_root)).parts
    except ValueError:
        return None
    if len(parts) < RUN_PARTS:
        return None
    return data_root.joinpath(*parts[:RUN_PARTS])


def read_controller_run(controller: str, exit_code: int, folder: Path | None) -> ControllerRun:
    """A controller's run as its results.json tells it."""
    done = ControllerRun(controller, exit_code)
    if folder is None:
        return done
    done.folder = str(folder)
    try:
        done.run, done.records = read_results(folder)
    except FileNotFoundError:
        done.problem = "its run left no results"
    except (OSError, ValueError) as error:
        done.problem = str(error)
    return done


def combined_records(folder: Path, runs: Sequence[ControllerRun]) -> list[ApRecord]:
    """Every AP of every controller's run, in the order of the controllers, each with its
    controller and its log as a path from `folder`."""
    combined = []
    for done in runs:
        for record in done.records:
            log = record.log
            if log:
                log = os.path.relpath(os.path.join(done.folder, log), folder)
            combined.append(
                ApRecord(
                    **{
                        **asdict(record),
                        "log": Path(log).as_posix() if log else "",
                        "controller": done.controller,
                    }
                )
            )
    return combined


def combined_rows(
    folder: Path, records: Sequence[ApRecord], analysis: Callable[[], Any]
) -> list[dict[str, Any]]:
    """The records with the flash state of every AP that the analysis judged, as the flash
    check's outputs take them."""
    return [judged_row(str(folder), record, analysis) for record in records]


def controller_lists(folder: Path, runs: Sequence[ControllerRun]) -> dict[str, dict[str, str]]:
    """The AP lists of each controller's flash check, which its own run folder holds (the form
    of --from-list, which works on one controller): {controller: {group: path from `folder`}}."""
    found: dict[str, dict[str, str]] = {}
    for done in runs:
        groups = {record.group for record in done.records} - {"", NO_ACTION_NEEDED}
        for group in sorted(groups):
            path = os.path.join(done.folder, group_list_name(group))
            if os.path.isfile(path):
                shown = Path(os.path.relpath(path, folder)).as_posix()
                found.setdefault(done.controller, {})[group] = shown
    return found
