"""airtrace.cli.commands.controllers_cmd: `airtrace controllers`, the controllers the working
folder serves (its own configuration and its profiles), without building the engine."""

from __future__ import annotations

from dataclasses import asdict

import click
from rich.table import Table

from ..host.context import Context
from ..presentation.output import print_json
from ..services import history
from ..services.profiles import controller_profiles
from .exit_codes import ExitCode
from .history_cmd import catch_up
from .launch import with_context
from .options import json_option


@click.command(
    "controllers",
    help="list the controllers of the working folder: its own configuration (default) and the "
    "profiles under controllers/, with their address, login user and runs",
)
@json_option
@with_context
def controllers(ctx: Context, json: bool) -> ExitCode:
    catch_up(ctx)
    try:
        runs = history.list_runs(ctx.workdir)
    except history.HistoryUnusable:
        runs = []  # the settings are still worth listing; `airtrace runs` tells what is wrong
    found = controller_profiles(ctx.workdir, runs)
    if json:
        print_json({"controllers": [asdict(profile) for profile in found]})
        return ExitCode.SUCCEEDED
    if not found:
        ctx.console.print(
            "no controller configured yet ('airtrace config set ...' for this folder's own, "
            "'airtrace --controller NAME config set ...' for a profile)",
            markup=False,
            highlight=False,
        )
        return ExitCode.SUCCEEDED
    table = Table(show_edge=False, header_style="bold")
    for column in ("name", "controller", "user", "runs", "last run", "folder"):
        table.add_column(column, overflow="fold")
    for profile in found:
        address = profile.address or f"({profile.problem or 'not set'})"
        when = profile.last_run.replace("T", " ")[:16]
        table.add_row(profile.name, address, profile.user, str(profile.runs), when, profile.folder)
    ctx.console.print(table)
    return ExitCode.SUCCEEDED
