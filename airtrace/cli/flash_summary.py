"""airtrace.cli.flash_summary: the flash check's verdict per AP and its summary table.

An AP whose poll did not succeed is "not checked", whatever its partial log holds; an AP that
succeeded takes the recovery group that the analysis found for it, or "no action needed". The
table counts every AP of the run once, so its rows add up to the APs selected.
"""

from __future__ import annotations

import os
from collections import Counter

from rich.table import Table

from .ap_findings import is_ap_log
from .recovery import RECOVERY_ORDER
from .results import NO_ACTION_NEEDED, NOT_CHECKED, OK, ApRecord


def ap_log_count(folder: str) -> int:
    """The AP logs that the analysis reads in `folder`."""
    return sum(1 for name in os.listdir(folder) if is_ap_log(folder, name))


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
