"""airtrace.cli.services.ap_findings: what a run folder says about each of its APs.

The fields the flash analysis reads from an AP's log (the model signature, the primary and
backup images with their buggy flags, the boot partition, the image integrity, the free space of
the second partition), and the AP records of a folder that has no `results.json` (a run of an
older version), made from its AP logs with the poll outcome unknown.
"""

from __future__ import annotations

import os
from collections.abc import Callable
from dataclasses import asdict
from typing import Any

from airtrace.errors import UserError

from . import ap_logs
from .results import FIELDS, NOT_CHECKED, UNKNOWN, ApRecord, RunInfo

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


def _utf8_name(name: str) -> bool:
    try:
        name.encode("utf-8")
    except UnicodeEncodeError:  # bytes of the file system's name that are not UTF-8
        return False
    return True


def results_from_logs(
    folder: str, analysis: Any, skipped: Callable[[str], None]
) -> tuple[RunInfo, list[ApRecord]]:
    """The AP records of a folder without results.json: one per ".log" file that holds an AP's
    run header (the analysis's own reports and other logs are not APs). A folder without any
    is not a run folder, and is refused. A log whose name is not UTF-8 is handed to `skipped`:
    the analysis does not read it, since it is not one of the records."""
    records = []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not name.lower().endswith(".log") or not os.path.isfile(path):
            continue
        if not _utf8_name(name):
            skipped(name)  # its name could not be written into the results files
            continue
        runs = ap_logs.read_log(path)
        if not runs:
            continue
        records.append(
            ApRecord(
                name=analysis.ap_hostname_from_run_header(path) or name,
                address=analysis.ap_ip_from_run_header(path),
                model=runs[0].header.get("model", ""),
                status=UNKNOWN,
                started=runs[0].header.get("timestamp", ""),
                log=name,
            )
        )
    if not records:
        raise UserError(f"{folder} is not a run folder: no file in it holds an AP's run header")
    run = RunInfo(
        folder=folder,
        controller="",
        command="",
        started=min(filter(None, (r.started for r in records)), default=""),
        selection=f"the {len(records)} AP logs of the folder (no results.json)",
    )
    return run, records


def judged_row(folder: str, record: ApRecord, analysis: Callable[[], Any]) -> dict[str, Any]:
    """The record's results fields, then its flash state where the analysis judged the AP and
    its log (in `folder`) is still there, else None for each; `analysis` gives the BootAudit
    module, loaded only when a log is read."""
    row: dict[str, Any] = {**asdict(record), **dict.fromkeys(FLASH_FIELDS)}
    log = os.path.join(folder, record.log) if record.log else ""
    if record.group not in ("", NOT_CHECKED) and os.path.isfile(log):
        row.update(flash_state(analysis(), log))
    return row


def flash_state(analysis: Any, path: str) -> dict[str, object]:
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
