"""airtrace.cli.commands.controller_cmd: `airtrace wlc run`, `airtrace inventory`, `airtrace
select`."""

from __future__ import annotations

from collections.abc import Iterable
from pathlib import Path
from typing import Any

import click
from rich.table import Table

from ..host.context import Context
from ..presentation.output import emit, row_record
from ..services import ap_logs
from ..services.ap_choice import choose_aps, fetch_inventory
from ..services.command_lists import read_command_file
from ..services.inventory_export import FORMATS, ExportedAp, write_export
from . import site_tags
from .exit_codes import ExitCode
from .launch import with_context
from .options import by_tag_or_model, csv_option, json_option, naming, one_way, output_choice

FLASH_CHECK_HELP = "only flash-check models"


def rows_table(rows: Iterable[Any], title: str) -> Table:
    table = Table(title=title, show_edge=False, header_style="bold")
    for column in ("#", "AP", "address", "model", "site tag"):
        table.add_column(column, overflow="fold")
    for position, row in enumerate(rows, 1):
        table.add_row(str(position), row.name, row.ip, row.model, row.site_tag)
    return table


@click.group("wlc", help="controller commands")
def wlc() -> None:
    pass


@wlc.command("run", help="run the commands of a file on the controller")
@click.argument("commands_file")
@with_context
def wlc_run(ctx: Context, commands_file: str) -> ExitCode:
    commands = read_command_file(commands_file)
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
    return ExitCode.APS_NOT_ALL_SUCCEEDED if rejected else ExitCode.SUCCEEDED


@click.command("inventory", help="fetch the controller's AP list")
@click.option("--flash-check", is_flag=True, help=FLASH_CHECK_HELP)
@json_option
@csv_option
@click.option(
    "--export",
    "exports",
    type=(click.Choice(FORMATS), click.Path(dir_okay=False, path_type=Path)),
    multiple=True,
    metavar="FORMAT FILE",
    help="also write the APs as a Nornir SimpleInventory hosts file (nornir) or an Ansible "
    "YAML inventory grouped by site tag and model (ansible); no logins in either; repeatable",
)
@with_context
def inventory(
    ctx: Context,
    flash_check: bool,
    json: bool,
    csv: Path | None,
    exports: tuple[tuple[str, Path], ...],
) -> ExitCode:
    ctx.reads_only = True
    rows = fetch_inventory(ctx.module, lambda: ctx.engine, flash_check)
    title = "APs of the flash check" if flash_check else "APs of the controller"
    ctx.console.print(rows_table(rows, title))
    saved = f"{ctx.module.CONFD}/ap_ip_list_all.txt"
    ctx.console.print(f"{len(rows)} APs; list saved in {saved}", markup=False)
    aps = [ExportedAp(row.name, row.ip, row.model, row.site_tag) for row in rows]
    for kind, path in exports:
        written = write_export(kind, path, aps, tuple(ctx.module.QCA_PREFIXES))
        ctx.console.print(f"{kind} inventory written to {written}", markup=False)
    emit(
        ctx,
        output_choice(json, csv),
        _run_facts(ctx, "inventory", saved, f"all {len(rows)} APs"),
        map(row_record, rows),
    )
    return ExitCode.SUCCEEDED


@click.command("select", help="write the list of APs to work on")
@click.option("--flash-check", is_flag=True, help=FLASH_CHECK_HELP)
@by_tag_or_model
@click.option(
    "--list-tags",
    is_flag=True,
    callback=one_way,
    help="list the controller's site tags instead",
)
@json_option
@with_context
def select(
    ctx: Context,
    flash_check: bool,
    site_tag: str | None,
    model_group: str | None,
    list_tags: bool,
    json: bool,
) -> ExitCode:
    if list_tags:
        ctx.reads_only = True
        return site_tags.list_tags(ctx, json)
    chosen = choose_aps(ctx.module, lambda: ctx.engine, naming(site_tag, model_group), flash_check)
    path, summary = chosen.list_file, chosen.selection
    ctx.console.print(rows_table(chosen.rows, "selected APs"))
    ctx.console.print(f"{summary}; list written to {path}", markup=False)
    emit(
        ctx,
        output_choice(json),
        _run_facts(ctx, "select", path, summary),
        map(row_record, chosen.rows),
    )
    return ExitCode.SUCCEEDED


def _run_facts(ctx: Context, command: str, list_file: str, selection: str) -> dict[str, str]:
    controller = ctx.engine.ini.get("WLC", "wlc_ip")
    return {
        "command": command,
        "controller": controller,
        "selection": selection,
        "list_file": list_file,
    }
