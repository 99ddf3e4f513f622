"""airtrace.cli.commands.site_tags: `airtrace select --list-tags`, the site tags the controller
knows, each with its number of APs (from the controller's "show ap tag summary")."""

from __future__ import annotations

from rich.table import Table

from airtrace.errors import UserError

from ..host.context import Context
from ..presentation.output import print_json
from ..services.records import document
from ..services.tag_summary import read_tag_summary, site_tag_counts, tagged_aps
from .exit_codes import ExitCode


def list_tags(ctx: Context, json: bool = False) -> ExitCode:
    """The table of site tags; with `json` also the document: one record per AP (its name and
    site tag) and, under "site_tags", each tag with its number of APs."""
    engine = ctx.engine
    output = read_tag_summary(engine)
    counts = site_tag_counts(output)
    if not counts:
        raise UserError("the controller lists no site tags (it has no APs)")
    table = Table(title="site tags", show_edge=False, header_style="bold")
    table.add_column("site tag", overflow="fold")
    table.add_column("APs", justify="right")
    for tag, count in counts.items():
        table.add_row(tag, str(count))
    ctx.console.print(table)
    if json:
        run = {
            "command": "select --list-tags",
            "controller": engine.ini.get("WLC", "wlc_ip"),
            "selection": f"{len(counts)} site tags of {counts.total()} APs",
        }
        aps = [{"name": name, "site_tag": tag} for name, tag in tagged_aps(output)]
        tags = [{"site_tag": tag, "aps": count} for tag, count in counts.items()]
        print_json({**document(run, aps), "site_tags": tags})
    return ExitCode.SUCCEEDED
