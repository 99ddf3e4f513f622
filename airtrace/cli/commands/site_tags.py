"""airtrace.cli.commands.site_tags: `airtrace select --list-tags`, the site tags the controller
knows.

Read from the controller's "show ap tag summary": one row per AP, whose site tag follows the AP's
MAC address. A row normally has five fields after the MAC (site, policy and RF tag, the
misconfigured flag, the tag source); a tag holding blanks is cut from the header's column.
"""

from __future__ import annotations

import re
from collections import Counter

from rich.table import Table

from airtrace.errors import UserError

from ..host.context import Context
from .exit_codes import ExitCode

MAC = re.compile(r"^[0-9a-fA-F]{4}\.[0-9a-fA-F]{4}\.[0-9a-fA-F]{4}$")
SITE_COLUMN = "Site Tag Name"
NEXT_COLUMN = "Policy Tag Name"
FIELDS_AFTER_MAC = 5


def site_tag_counts(output: str) -> Counter[str]:
    """Site tag -> number of APs carrying it, in the order the tags first appear."""
    counts: Counter[str] = Counter()
    columns = None
    for line in output.splitlines():
        if SITE_COLUMN in line and NEXT_COLUMN in line:
            columns = (line.index(SITE_COLUMN), line.index(NEXT_COLUMN))
            continue
        words = line.split()
        at = next((i for i, word in enumerate(words) if MAC.match(word)), None)
        if at is None or at == 0 or len(words) - at - 1 < FIELDS_AFTER_MAC:
            continue
        if len(words) - at - 1 == FIELDS_AFTER_MAC:
            counts[words[at + 1]] += 1
        elif columns is not None and line[columns[0] : columns[1]].strip():
            counts[line[columns[0] : columns[1]].strip()] += 1
    return counts


def list_tags(ctx: Context) -> ExitCode:
    session = ctx.engine._wlc_connect()
    try:
        output = session.send_command("show ap tag summary", read_timeout=180)
    finally:
        session.disconnect()
    counts = site_tag_counts(output)
    if not counts:
        raise UserError("the controller lists no site tags (it has no APs)")
    table = Table(title="site tags", show_edge=False, header_style="bold")
    table.add_column("site tag", overflow="fold")
    table.add_column("APs", justify="right")
    for tag, count in counts.items():
        table.add_row(tag, str(count))
    ctx.console.print(table)
    return ExitCode.SUCCEEDED
