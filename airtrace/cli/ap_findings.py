"""airtrace.cli.ap_findings: what a run folder says about each of its APs.

The run's results (`results.json`: one record per AP asked for, with its poll status) joined with
what the flash analysis reads from the AP's log: the model signature, the primary and backup
images with their buggy flags, the boot partition, the image integrity, the free space of the
second partition, and the recovery group. The HTML report and `airtrace analyze --json` show these
rows. A folder without `results.json` (a run of an older version) is described from its AP logs
alone, with the poll outcome unknown.
"""

from __future__ import annotations

import os
import re
from collections import Counter
from collections.abc import Iterable, Mapping
from dataclasses import asdict

from .recovery import NO_ACTION_NEEDED, NOT_CHECKED
from .results import FAILED, FIELDS, JSON_FILE, NOT_POLLED, ApRecord, RunInfo, read_results

RESULTS_FILE = JSON_FILE
FAILED_STATUSES = (FAILED, NOT_POLLED)
UNKNOWN_STATUS = "unknown"

# The fields the analysis adds to an AP's results record, in the order the report shows them.
FLASH_FIELDS = (
    "signature",
    "primary_image",
    "primary_buggy",
    "backup_image",
    "backup_buggy",
    "boot_partition",
    "integrity_failed",
    "part2_free_mb",
    "low_memory",
)
# The fields of an AP's results record (results.json), which every row keeps.
RESULT_FIELDS = tuple(FIELDS)
REPORT_FIELDS = RESULT_FIELDS + FLASH_FIELDS

_RUN_HEADER = re.compile(r"<run timestamp='(?P<timestamp>[^']*)'.*? model='(?P<model>[^']*)'")
_COMMAND = re.compile(r"<cmd string='(.*)'>$")


def is_ap_log(folder: str, name: str) -> bool:
    """An AP log of a run folder: a .log file that is not one of the analysis's reports."""
    folded = name.lower()
    return (
        folded.endswith(".log")
        and not folded.startswith("status_check_results_")
        and os.path.isfile(os.path.join(folder, name))
    )


def log_facts(path: str) -> tuple[dict[str, str], list[str]]:
    """The first run header's timestamp and model, and the commands of the log in order."""
    header: dict[str, str] = {}
    commands: list[str] = []
    with open(path, encoding="utf-8", errors="ignore") as log:
        for line in log:
            if not header and (match := _RUN_HEADER.match(line)):
                header = match.groupdict()
            elif match := _COMMAND.match(line.rstrip("\n")):
                commands.append(match.group(1))
    return header, commands


def load_results(folder: str, analysis) -> dict:
    """The run's `results.json`, or, without one, results made from the folder's AP logs."""
    if os.path.isfile(os.path.join(folder, RESULTS_FILE)):
        run, records = read_results(folder)
    else:
        run, records = results_from_logs(folder, analysis)
    return {"run": asdict(run), "aps": [asdict(record) for record in records]}


def results_from_logs(folder: str, analysis) -> tuple[RunInfo, list[ApRecord]]:
    logs = sorted(name for name in os.listdir(folder) if is_ap_log(folder, name))
    records = []
    for name in logs:
        path = os.path.join(folder, name)
        header, _ = log_facts(path)
        records.append(
            ApRecord(
                name=analysis.ap_hostname_from_run_header(path) or name,
                address=analysis.ap_ip_from_run_header(path),
                model=header.get("model", ""),
                status=UNKNOWN_STATUS,
                started=header.get("timestamp", ""),
                log=name,
            )
        )
    run = RunInfo(
        folder=folder,
        controller="",
        command="",
        started=min(filter(None, (r.started for r in records)), default=""),
        selection=f"the {len(records)} AP logs of the folder (no {RESULTS_FILE})",
    )
    return run, records


def flash_state(analysis, path: str) -> dict[str, object]:
    """The analysis's reading of one AP log; None for what the log does not hold."""
    signature, _ = analysis.ap_model_from_log(path)
    primary, primary_buggy = analysis.primary_version_check(path)
    backup, backup_buggy = analysis.backup_version_check(path)
    partition, _ = analysis.current_boot_partition(path)
    free_mb, low = analysis.part2_mem_available_mb(path)
    return {
        "signature": signature,
        "primary_image": primary,
        "primary_buggy": primary_buggy,
        "backup_image": backup,
        "backup_buggy": backup_buggy,
        "boot_partition": partition,
        "integrity_failed": analysis.image_integrity_failed(path),
        "part2_free_mb": free_mb,
        "low_memory": low,
    }


def report_rows(
    folder: str, results: Mapping, records: Iterable[Mapping[str, str]], analysis
) -> list[dict[str, object]]:
    """One row per AP of `results`, in its order: the results fields and the flash state.

    `records` are the analysis's vulnerable-AP records. An AP whose poll did not succeed is
    `not checked` whatever its partial log holds; a polled AP takes the group of its results
    record, else the group of the analysis record of its log (by the name and address the
    analysis read there), else `no action needed`."""
    recovery = {(r["ap_name"], r["ap_ip"]): r["recovery"] for r in records}
    rows = []
    for ap in results.get("aps", []):
        row = {field: ap.get(field, "") for field in RESULT_FIELDS}
        row.update(dict.fromkeys(FLASH_FIELDS))
        log = os.path.join(folder, os.path.basename(row["log"])) if row["log"] else ""
        if log and os.path.isfile(log):
            row.update(flash_state(analysis, log))
            found = (
                analysis.ap_hostname_from_run_header(log) or os.path.basename(log),
                analysis.ap_ip_from_run_header(log),
            )
        else:
            found = None
        if row["status"] in FAILED_STATUSES or found is None:
            row["group"] = NOT_CHECKED
        elif not row["group"]:
            row["group"] = recovery.get(found, NO_ACTION_NEEDED)
        rows.append(row)
    return rows


def run_counts(rows: Iterable[Mapping[str, object]]) -> dict[str, int]:
    """How many APs were selected, and how their polls ended (when the run recorded it)."""
    statuses = Counter(row["status"] for row in rows)
    counts = {"selected": sum(statuses.values())}
    if statuses[UNKNOWN_STATUS] < counts["selected"]:
        counts["polled"] = statuses["ok"] + statuses["failed"]
        counts["succeeded"] = statuses["ok"]
        counts["failed"] = statuses["failed"]
        counts["not polled"] = statuses["not_polled"]
    if statuses[UNKNOWN_STATUS]:
        counts["outcome unknown"] = statuses[UNKNOWN_STATUS]
    return counts


def run_commands(folder: str, rows: Iterable[Mapping[str, object]]) -> list[str]:
    """The AP commands of the run, as its AP logs record them (the first log that has any)."""
    for row in rows:
        log = os.path.join(folder, os.path.basename(str(row["log"]))) if row["log"] else ""
        if log and os.path.isfile(log):
            _, commands = log_facts(log)
            if commands:
                return list(dict.fromkeys(commands))
    return []
