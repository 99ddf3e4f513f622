"""airtrace.cli.presentation.flash_summary: the flash check's verdicts on the console.

The table counts every AP of the run once by its verdict (airtrace.cli.services.verdicts), so its
rows add up to the APs selected; the APs whose poll succeeded but that could not be judged are
listed with the reason.
"""

from __future__ import annotations

import os
import shlex
import subprocess
from collections import Counter
from collections.abc import Mapping, Sequence

from rich.table import Table

from ..services.recovery import RECOVERY_GROUPS, RECOVERY_ORDER, verdict
from ..services.results import NO_ACTION_NEEDED, NOT_CHECKED, OK

# After a recovery, the group's APs are checked again from its list.
CHECK_AGAIN = "airtrace flash-check --from-list {list}"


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


def shell_word(text: str) -> str:
    """`text` as one word of the user's shell."""
    if os.name == "nt":
        return subprocess.list2cmdline([text])
    return shlex.quote(text)


def next_steps(group: str, ap_list: str, run_folder: str, controller: str = "") -> list[str]:
    """The airtrace commands that act on a group from its AP list `ap_list` (a path): the
    group's own next step where airtrace has one, and for a recovery group the flash check of its
    APs once they are recovered. `controller`: the profile the list belongs to ("" for the
    working folder's own controller), which the commands then name."""
    known = verdict(group)
    steps = []
    if known is not None and known.next_step:
        steps.append(
            known.next_step.format(list=shell_word(ap_list), folder=shell_word(run_folder))
        )
    if known in RECOVERY_GROUPS:
        steps.append(CHECK_AGAIN.format(list=shell_word(ap_list)))
    if controller:
        steps = [_for_controller(step, controller) for step in steps]
    return steps


def _for_controller(step: str, controller: str) -> str:
    command, _, rest = step.partition(" ")
    return f"{command} --controller {shell_word(controller)} {rest}"


def group_lists_lines(
    lists: Mapping[str, Sequence[str]],
    run_folder: str = "",
    controllers: Mapping[str, str] | None = None,
) -> list[str]:
    """Each group's AP list files (for --from-list) and the commands that act on them, as lines
    that are never broken (so that they can be copied); none for no lists. `run_folder`: the
    folder of a single run, for the steps that name it; `controllers`: the profile of each list
    that belongs to one, by its path."""
    if not lists:
        return []
    lines = ["AP lists of the groups (for --from-list):"]
    order = [*RECOVERY_ORDER, NOT_CHECKED]
    for group in sorted(lists, key=lambda g: (order.index(g) if g in order else len(order), g)):
        for path in lists[group]:
            lines.append(f"  {group}: {path}")
            controller = (controllers or {}).get(path, "")
            steps = next_steps(group, path, run_folder or os.path.dirname(path), controller)
            lines.extend(f"    next: {step}" for step in steps)
    return lines
