"""airtrace.cli.presentation.flash_summary: the flash check's verdicts on the console.

The table counts every AP of the run once by its verdict (airtrace.cli.services.verdicts), so its
rows add up to the APs selected; the APs whose poll succeeded but that could not be judged are
listed with the reason.
"""

from __future__ import annotations

from collections import Counter
from collections.abc import Mapping, Sequence

from rich.table import Table

from ..services.recovery import RECOVERY_ORDER
from ..services.results import NO_ACTION_NEEDED, NOT_CHECKED, OK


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


def not_checked_table(rows: Sequence[Mapping[str, object]]) -> Table | None:
    """The APs whose poll succeeded but whose log did not hold what the analysis needs (the
    failed ones are listed with the poll's results already)."""
    unjudged = [r for r in rows if r["group"] == NOT_CHECKED and r["status"] == OK]
    if not unjudged:
        return None
    table = Table(title="APs not checked", show_edge=False, header_style="bold")
    for column in ("AP", "address", "why"):
        table.add_column(column, overflow="fold")
    for row in unjudged:
        table.add_row(str(row["name"]), str(row["address"]), str(row["reason"]), style="yellow")
    return table
