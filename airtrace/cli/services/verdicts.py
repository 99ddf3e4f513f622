"""airtrace.cli.services.verdicts: the one verdict of every AP of a flash check, decided once.

A verdict is a recovery group, "no action needed", or "not checked" with the reason. An AP is
not checked when its poll did not succeed, or when its log lacks an output the analysis reads, or
holds a command the device refused: the analysis reads an absent output as "nothing wrong", so
such a log would give a confident and possibly wrong recovery. Those logs are moved into the
run folder's "not_checked" folder, which the analysis does not read, and the analysis runs on
the remaining logs only; every output (console, results files, pages, the text report) then
shows the same verdicts.
"""

from __future__ import annotations

import os
import shutil
import tempfile
from collections.abc import Callable, Sequence
from dataclasses import asdict, dataclass, field
from typing import Any

from airtrace.workspace.atomic_files import open_for_append

from . import ap_logs
from .ap_findings import FLASH_FIELDS, flash_state
from .engine_facts import REPORT_PREFIX
from .evidence import SHARED_LOG, missing_evidence
from .records import write_lines
from .recovery import NO_ACTION_NEEDED, NOT_CHECKED, RECOVERY_GROUPS
from .results import OK, UNKNOWN, ApRecord
from .safe_text import for_people_files

NOT_CHECKED_FOLDER = "not_checked"

Analyze = Callable[[str], tuple[list[dict[str, str]], str]]


@dataclass
class FlashVerdicts:
    rows: list[dict[str, object]]  # one per AP record: its results fields and flash state
    report: str = ""  # the text report, "" when no AP could be checked
    commands: list[str] = field(default_factory=list)  # the AP commands the logs record
    group_lists: dict[str, str] = field(default_factory=dict)  # group -> its AP list file

    @property
    def groups(self) -> list[str]:
        return [str(row["group"]) for row in self.rows]


def report_path(folder: str) -> str:
    """The analysis's text report of a run folder, named after the folder itself (also when the
    folder is given as "." or with a trailing separator)."""
    name = os.path.basename(os.path.abspath(folder))
    return os.path.join(folder, f"{REPORT_PREFIX}{name}.log")


def decide(
    folder: str, records: Sequence[ApRecord], analyze: Analyze, analysis: Any
) -> FlashVerdicts:
    """Set `group` (and, for an AP that is not checked, `reason` when the poll gave none) of
    every record, and `log` where a log moved aside; analyse the logs that hold the evidence.

    `analyze` runs the analysis on a folder; `analysis` is the BootAudit module (its readers)."""
    parsed: dict[str, list[ap_logs.RunRecord]] = {}
    by_log: dict[str, list[ApRecord]] = {}
    for record in records:
        record.group = ""
        if record.status not in (OK, UNKNOWN):
            record.group = NOT_CHECKED
        record.log = _where_now(folder, record.log)
        if record.log:
            by_log.setdefault(record.log, []).append(record)
        elif not record.group:
            record.group, record.reason = NOT_CHECKED, "no log"
    evidence: dict[str, list[ApRecord]] = {}
    for log, sharing in by_log.items():
        path = os.path.join(folder, log)
        runs = parsed[log] = ap_logs.read_log(path) if os.path.isfile(path) else []
        why = missing_evidence(runs[-1] if runs else None)
        if len({run.identity for run in runs}) > 1:
            why = SHARED_LOG
        for record in sharing:
            if not record.group and why:
                record.group, record.reason = NOT_CHECKED, why
        if any(record.group == NOT_CHECKED for record in sharing):
            _set_aside(folder, log, sharing)
        else:
            evidence[log] = sharing
    report = _analyse(folder, evidence, analyze, analysis) if evidence else ""
    rows: list[dict[str, object]] = []
    for record in records:  # the results fields, then the flash state (None where unknown)
        row: dict[str, object] = {**asdict(record), **dict.fromkeys(FLASH_FIELDS)}
        if record.log in evidence:
            row.update(flash_state(analysis, os.path.join(folder, record.log)))
        rows.append(row)
    return FlashVerdicts(rows, report, _commands(parsed))


def _where_now(folder: str, log: str) -> str:
    """An AP log where it is now: an analysis that was interrupted may have set it aside before
    the results file could say so."""
    aside = os.path.join(NOT_CHECKED_FOLDER, os.path.basename(log))
    if log and not os.path.isfile(os.path.join(folder, log)):
        if os.path.isfile(os.path.join(folder, aside)):
            return aside
    return log


def _set_aside(folder: str, log: str, sharing: list[ApRecord]) -> None:
    """Move a log that does not hold the evidence where the analysis does not read it."""
    if os.path.dirname(log) or not os.path.isfile(os.path.join(folder, log)):
        return  # set aside before, or never written
    aside = os.path.join(NOT_CHECKED_FOLDER, log)
    os.makedirs(os.path.join(folder, NOT_CHECKED_FOLDER), exist_ok=True)
    os.replace(os.path.join(folder, log), os.path.join(folder, aside))
    for record in sharing:
        record.log = aside


def _analyse(
    folder: str, evidence: dict[str, list[ApRecord]], analyze: Analyze, analysis: Any
) -> str:
    """Run the analysis on the evidence logs alone and give each of their APs its group; the
    text report lands in the run folder. Returns the report's path.

    The analysis reads every ".log" file of the folder it is given, so it is given a folder of
    its own that holds links to the evidence logs and is named as the run folder (the report's
    name is made from it); its report is then appended to the run folder's, with the control
    characters of device text replaced (the report is read by people)."""
    keys = {}
    for log in evidence:
        path = os.path.join(folder, log)
        name = analysis.ap_hostname_from_run_header(path) or os.path.basename(log)
        keys[log] = (name, analysis.ap_ip_from_run_header(path))
    target = report_path(folder)
    with tempfile.TemporaryDirectory(prefix="airtrace-analysis-") as scratch:
        staged = os.path.join(scratch, os.path.basename(os.path.abspath(folder)))
        os.mkdir(staged)
        for log in evidence:
            _link(os.path.abspath(os.path.join(folder, log)), os.path.join(staged, log))
        found, written = analyze(staged)
        with open(written, "rb") as staged_report, open_for_append(target, True) as report:
            report.write(for_people_files(staged_report.read()))
    recovery = {(r["ap_name"], r["ap_ip"]): r["recovery"] for r in found}
    for log, sharing in evidence.items():
        for record in sharing:
            record.group = recovery.get(keys[log], NO_ACTION_NEEDED)
    return target


def _link(source: str, link: str) -> None:
    try:
        os.symlink(source, link)
    except OSError:  # no symbolic links here (Windows without the privilege): a copy
        shutil.copyfile(source, link)


def _commands(parsed: dict[str, list[ap_logs.RunRecord]]) -> list[str]:
    """The AP commands of the run, as the first log that records any shows them."""
    for runs in parsed.values():
        if runs and runs[-1].blocks:
            return list(dict.fromkeys(block.command for block in runs[-1].blocks))
    return []


def group_list_name(group: str) -> str:
    """The file of the run folder listing the APs of a group (the --from-list form)."""
    title = next((g.title for g in RECOVERY_GROUPS if g.recovery == group), group)
    slug = "_".join("".join(c if c.isalnum() else " " for c in title.lower()).split())
    return f"ap_list_{slug}.txt"


def write_group_lists(folder: str, records: Sequence[ApRecord]) -> dict[str, str]:
    """One AP list per group that needs a next step (the recovery groups and "not checked"),
    for `--from-list`; {group: file name in the run folder}."""
    lists: dict[str, list[str]] = {}
    for record in records:
        if record.group and record.group != NO_ACTION_NEEDED and record.address:
            line = f"{record.address} {record.model or 'UNKNOWN'} {record.site_tag}".rstrip()
            lists.setdefault(record.group, []).append(line)
    written = {}
    for group, lines in lists.items():
        name = group_list_name(group)
        write_lines(os.path.join(folder, name), lines)
        written[group] = name
    for group in (*(g.recovery for g in RECOVERY_GROUPS), NOT_CHECKED):
        stale = os.path.join(folder, group_list_name(group))
        if group not in written and os.path.isfile(stale):
            os.unlink(stale)  # left by an earlier analysis of the folder
    return written
