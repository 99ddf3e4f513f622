"""airtrace.cli.commands.controller_cmd: `airtrace wlc run`, `airtrace inventory`, `airtrace
select`."""

from __future__ import annotations

from rich.table import Table

from ..host.context import Context
from ..presentation.output import emit, row_record
from ..services import ap_logs
from ..services.ap_choice import ApNaming, choose_aps, fetch_inventory
from ..services.command_lists import read_command_file
from . import exit_codes
from .site_tags import list_tags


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


def naming_of(args) -> ApNaming:
    """How a command's options named the APs."""
    return ApNaming(
        retry=getattr(args, "retry", None),
        from_list=getattr(args, "from_list", None),
        names=getattr(args, "ap", None) or (),
        site_tag=getattr(args, "site_tag", None),
        model_group=getattr(args, "model_group", None),
    )


def inventory(ctx: Context, args) -> int:
    rows = fetch_inventory(ctx.module, lambda: ctx.engine, args.flash_check)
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
    chosen = choose_aps(ctx.module, lambda: ctx.engine, naming_of(args), args.flash_check)
    path, summary = chosen.list_file, chosen.selection
    ctx.console.print(rows_table(chosen.rows, "selected APs"))
    ctx.console.print(f"{summary}; list written to {path}", markup=False)
    emit(ctx, args, _run_facts(ctx, "select", path, summary), map(row_record, chosen.rows))
    return 0


def _run_facts(ctx: Context, command: str, list_file: str, selection: str) -> dict[str, str]:
    controller = ctx.engine.ini.get("WLC", "wlc_ip")
    return {
        "command": command,
        "controller": controller,
        "selection": selection,
        "list_file": list_file,
    }
