"""airtrace.cli.flash_summary: the flash check's verdict per AP and its summary table.

An AP whose poll did not succeed is "not checked", whatever its partial log holds; an AP that
succeeded takes the recovery group that the analysis found for it, or "no action needed". The
table counts every AP of the run once, so its rows add up to the APs selected.
"""

from __future__ import annotations

import os
from collections import Counter

from rich.table import Table

from .results import NO_ACTION_NEEDED, NOT_CHECKED, OK, ApRecord

RECOVERY_ORDER = [
    "Recover with image partition swap",
    "Recover with devshell",
    "Safe state but AP has buggy image in the backup partition",
    "Image integrity check has failed for these APs",
    "Partition is safe but the flash storage is low",
]


def is_report_file(name: str) -> bool:
    """The analysis' own report ("Status_check_results_RUN3.log"), which is no AP log."""
    folded = name.lower()
    return folded.startswith("status_check_results_") and folded.endswith(".log")


def ap_log_count(folder: str) -> int:
    """The AP logs that the analysis reads in `folder`."""
    return sum(
        1
        for name in os.listdir(folder)
        if name.lower().endswith(".log")
        and not is_report_file(name)
        and os.path.isfile(os.path.join(folder, name))
    )


def assign_groups(records: list[ApRecord], analysis: list[dict]) -> None:
    """Set `group` of every record from the analysis' vulnerable-AP records."""
    by_address = {a["ap_ip"]: a["recovery"] for a in analysis if a.get("ap_ip")}
    by_name = {a["ap_name"]: a["recovery"] for a in analysis if not a.get("ap_ip")}
    for record in records:
        if record.status != OK:
            record.group = NOT_CHECKED
        else:
            record.group = (
                by_address.get(record.address) or by_name.get(record.name) or NO_ACTION_NEEDED
            )


def group_counts(groups: list[str]) -> list[tuple[str, int]]:
    """(group, number of APs) in the order of the report; the two plain rows come last."""
    counts = Counter(groups)
    known = [*RECOVERY_ORDER, NO_ACTION_NEEDED, NOT_CHECKED]
    rows = [(group, counts[group]) for group in RECOVERY_ORDER if counts[group]]
    rows += [(g, n) for g, n in counts.items() if g not in known]
    rows.append((NO_ACTION_NEEDED, counts[NO_ACTION_NEEDED]))
    if counts[NOT_CHECKED]:
        rows.append((NOT_CHECKED, counts[NOT_CHECKED]))
    return rows


_STYLES = {NO_ACTION_NEEDED: "green", NOT_CHECKED: "yellow"}


def summary_table(groups: list[str]) -> Table:
    table = Table(title="Flash check summary", show_edge=False, header_style="bold")
    table.add_column("recovery")
    table.add_column("APs", justify="right")
    for group, count in group_counts(groups):
        table.add_row(group, str(count), style=_STYLES.get(group))
    table.add_section()
    table.add_row("total", str(len(groups)))
    return table


def summary_line(groups: list[str]) -> str:
    unchecked = groups.count(NOT_CHECKED)
    susceptible = sum(1 for g in groups if g not in (NO_ACTION_NEEDED, NOT_CHECKED))
    line = f"{len(groups)} APs: {len(groups) - unchecked} checked, {susceptible} susceptible"
    return line + (f", {unchecked} not checked" if unchecked else "")
