"""airtrace.cli.commands.controller_cmd: `airtrace wlc run`, `airtrace inventory`, `airtrace
select`."""

from __future__ import annotations

from rich.table import Table

from ..host.context import Context
from ..presentation.output import emit, row_record
from ..services import ap_logs
from ..services.command_lists import read_command_file
from ..services.selection import lists_kept_on_failure, require_inventory, require_selection
from . import exit_codes
from .site_tags import list_tags

FLASH_CHECK_WORKFLOW = "AP Flash Checker"


def rows_table(rows, title: str) -> Table:
    table = Table(title=title, show_edge=False, header_style="bold")
    for column in ("#", "AP", "address", "model", "site tag"):
        table.add_column(column, overflow="fold")
    for position, row in enumerate(rows, 1):
        table.add_row(str(position), row.name, row.ip, row.model, row.site_tag)
    return table


def wlc_run(ctx: Context, args) -> int:
    commands = read_command_file(args.commands_file)
    engine = ctx.engine
    engine.progress_cb = lambda pct: ctx.console.print(f"  {pct:>3}%", highlight=False)
    path = engine.run_wlc_cmds(commands)
    ctx.console.print(f"controller output: {path}", markup=False)
    runs = ap_logs.read_log(path)
    rejected = runs[-1].rejections() if runs else []
    for command, line in rejected:
        ctx.console.print(
            f"rejected by the controller: {command}: {line}", markup=False, style="red"
        )
    return exit_codes.APS_NOT_ALL_SUCCEEDED if rejected else exit_codes.SUCCEEDED


def fetch_rows(ctx: Context, flash_check: bool):
    engine = ctx.engine
    if flash_check:
        engine.workflow = FLASH_CHECK_WORKFLOW
    return require_inventory(engine.fetch_full_ap_list(), flash_check)


def select_rows(ctx: Context, rows, site_tag: str | None, model_group: str | None):
    """Narrow the inventory as the host does; returns (rows, what was selected, in words)."""
    engine = ctx.engine
    if site_tag is not None:
        chosen, total = engine.filter_by_site_tag(rows, site_tag)
        return require_selection(chosen, f"{len(chosen)} of {total} APs carry site tag {site_tag}")
    if model_group is not None:
        chosen = engine.filter_by_model_group(rows, model_group)
        summary = f"{len(chosen)} of {len(rows)} APs in model group {model_group}"
        return require_selection(chosen, summary)
    return rows, f"all {len(rows)} APs"


def inventory(ctx: Context, args) -> int:
    with lists_kept_on_failure(ctx.module.CONFD):
        rows = fetch_rows(ctx, args.flash_check)
    title = "APs of the flash check" if args.flash_check else "APs of the controller"
    ctx.console.print(rows_table(rows, title))
    saved = f"{ctx.module.CONFD}/ap_ip_list_all.txt"
    ctx.console.print(f"{len(rows)} APs; list saved in {saved}", markup=False)
    emit(
        ctx,
        args,
        _run_facts(ctx, "inventory", saved, f"all {len(rows)} APs"),
        map(row_record, rows),
    )
    return 0


def select(ctx: Context, args) -> int:
    if args.list_tags:
        return list_tags(ctx, args)
    with lists_kept_on_failure(ctx.module.CONFD):
        rows = fetch_rows(ctx, args.flash_check)
        chosen, summary = select_rows(ctx, rows, args.site_tag, args.model_group)
        path = ctx.engine.write_filtered_ap_list(chosen)
    ctx.console.print(rows_table(chosen, "selected APs"))
    ctx.console.print(f"{summary}; list written to {path}", markup=False)
    emit(ctx, args, _run_facts(ctx, "select", path, summary), map(row_record, chosen))
    return 0


def _run_facts(ctx: Context, command: str, list_file: str, selection: str) -> dict[str, str]:
    controller = ctx.engine.ini.get("WLC", "wlc_ip")
    return {
        "command": command,
        "controller": controller,
        "selection": selection,
        "list_file": list_file,
    }
