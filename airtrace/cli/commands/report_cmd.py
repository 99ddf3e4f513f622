"""airtrace.cli.commands.report_cmd: `airtrace report [RUN ...]`, the latest verdict of every AP
across the runs of a campaign, and `airtrace diff RUN_A RUN_B`, what changed between two runs.

Both read the run history (data/history.sqlite) after catching it up, as `runs` and `show` do;
they never build the engine, which would make a new run folder, and write nothing but the page
or the CSV file asked for.
"""

from __future__ import annotations

from dataclasses import asdict
from pathlib import Path

import click

from airtrace.errors import UserError
from airtrace.workspace.profiles import profile_name

from ..host.context import Context
from ..presentation.campaign_console import print_diff, print_report
from ..presentation.campaign_page import write_campaign_page
from ..presentation.output import emit, print_json
from ..services import campaign, history
from ..services.records import document
from . import history_cmd
from .exit_codes import ExitCode
from .launch import with_context
from .options import csv_option, json_option, output_choice


@click.command(
    "report",
    help="the latest verdict of every AP across flash-check runs (default: the last check and "
    "its retries), each with the run it comes from",
)
@click.argument("runs", nargs=-1, metavar="[RUN]...")
@json_option
@csv_option
@click.option(
    "--html",
    metavar="FILE",
    type=click.Path(dir_okay=False, path_type=Path),
    help="also write the picture as an HTML page",
)
@with_context
def report(
    ctx: Context, runs: tuple[str, ...], json: bool, csv: Path | None, html: Path | None
) -> ExitCode:
    history_cmd.catch_up(ctx)
    try:
        profile = profile_name(ctx.engine_base)
        names = list(runs) or campaign.default_runs(ctx.workdir, profile)
        recorded = campaign.load_runs(ctx.workdir, names)
    except history.HistoryUnusable as unusable:
        raise UserError(history_cmd.unreadable_history(ctx, unusable)) from None
    campaign.require_verdicts(recorded)
    merged = campaign.merge(recorded)
    lists = campaign.group_lists(ctx.workdir, recorded, merged)
    controllers = campaign.list_profiles(ctx.workdir, lists)
    facts = [run.facts for run in recorded]
    if html is not None:
        written = write_campaign_page(html, facts, merged, lists, controllers)
        ctx.console.print(f"HTML report: {written}", markup=False, highlight=False)
    if not json:
        print_report(ctx.console, [run.name for run in recorded], merged, lists, controllers)
    shown = {"runs": [run.name for run in recorded], "group_lists": lists}
    emit(ctx, output_choice(json, csv), shown, merged, campaign.MERGED_FIELDS)
    return ExitCode.SUCCEEDED


@click.command("diff", help="what changed for each AP from the run RUN_A to the run RUN_B")
@click.argument("run_a")
@click.argument("run_b")
@json_option
@with_context
def diff(ctx: Context, run_a: str, run_b: str, json: bool) -> ExitCode:
    history_cmd.catch_up(ctx)
    try:
        before, after = campaign.load_runs(ctx.workdir, [run_a, run_b])
    except history.HistoryUnusable as unusable:
        raise UserError(history_cmd.unreadable_history(ctx, unusable)) from None
    found = campaign.diff(before, after)
    if json:
        run = {"from": found.before, "to": found.after, "counts": found.counts()}
        print_json(document(run, [asdict(change) for change in found.changes]))
        return ExitCode.SUCCEEDED
    print_diff(ctx.console, found)
    return ExitCode.SUCCEEDED
