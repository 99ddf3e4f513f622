"""airtrace.cli.presentation.campaign_console: a campaign on the console: the merged picture of
several flash checks (`airtrace report`) and the changes between two runs (`airtrace diff`)."""

from __future__ import annotations

from collections.abc import Mapping, Sequence

from rich.console import Console
from rich.table import Table

from ..services.campaign import CHANGES, Diff
from ..services.recovery import NO_ACTION_NEEDED, NOT_CHECKED
from .flash_summary import group_lists_lines, summary_line, summary_table

# (heading, kept whole, field); the controller's column only where a run spans several.
_AP_COLUMNS = (
    ("AP", True, "name"),
    ("address", True, "address"),
    ("verdict", False, "group"),
    ("reason", False, "reason"),
    ("run", True, "run"),
    ("site tag", False, "site_tag"),
    ("controller", True, "controller"),
)
_STYLES = {NOT_CHECKED: "yellow", "recovered": "green", "newly susceptible": "red"}


def print_report(
    console: Console,
    runs: Sequence[str],
    aps: Sequence[Mapping[str, object]],
    lists: Mapping[str, Sequence[str]],
    controllers: Mapping[str, str] | None = None,
) -> None:
    """The runs taken together, every AP counted once by its latest verdict; the APs that need
    action or were not checked, each with the run its verdict comes from; the groups' lists
    (`controllers`: the profile of each list in a profile's folder)."""
    console.print(f"runs: {', '.join(runs)}", markup=False, highlight=False)
    groups = [str(ap["group"]) for ap in aps]
    console.print(summary_table(groups))
    acting = [ap for ap in aps if ap["group"] != NO_ACTION_NEEDED]
    if acting:
        table = Table(title="APs that need action or were not checked", show_edge=False)
        # Names, addresses and runs whole (they are copied into commands); the rest gives way.
        spans = any(ap.get("controller") for ap in aps)
        columns = [c for c in _AP_COLUMNS if spans or c[2] != "controller"]
        for heading, whole, _ in columns:
            table.add_column(heading, overflow="fold", no_wrap=whole)
        for ap in acting:
            cells = (str(ap.get(field) or "") for _, _, field in columns)
            table.add_row(*cells, style=_STYLES.get(str(ap["group"])))
        console.print(table)
    console.print(f"{summary_line(groups)}.", markup=False, highlight=False)
    for line in group_lists_lines(lists, controllers=controllers):
        console.print(line, markup=False, highlight=False, soft_wrap=True)


def print_diff(console: Console, found: Diff) -> None:
    """One table per kind of change that occurred, then a line of the counts."""
    for kind in CHANGES:
        changes = [c for c in found.changes if c.kind == kind]
        if not changes:
            continue
        table = Table(title=f"{kind} ({len(changes)})", show_edge=False, header_style="bold")
        for column in ("AP", "address", "site tag", "before", "now", "reason"):
            table.add_column(column, overflow="fold", no_wrap=column in ("AP", "address"))
        for c in changes:
            before = c.before or "–"
            after = c.after or "–"
            table.add_row(c.name, c.address, c.site_tag, before, after, c.reason)
        console.print(table, style=_STYLES.get(kind))
    counted = ", ".join(f"{n} {kind}" for kind, n in found.counts().items() if n)
    line = f"{found.before} -> {found.after}: {counted or 'no AP changed'}"
    console.print(line, markup=False, highlight=False)
