"""airtrace.cli.commands.poll_cmd: `airtrace poll`, `airtrace flash-check` and `airtrace
analyze`: the long operations, with live progress, results files and a clean Ctrl-C (`airtrace
image-download` is in image_download_cmd)."""

from __future__ import annotations

import os
from collections.abc import Callable
from dataclasses import asdict
from pathlib import Path
from typing import Any, TypeVar

import click

from airtrace.errors import UsageError, UserError

from ..host.context import Context
from ..host.engine_loading import load_analysis
from ..host.interrupt import hard_exit
from ..presentation.flash_summary import (
    group_lists_lines,
    not_checked_table,
    summary_line,
    summary_table,
)
from ..presentation.html_report import write_html_report
from ..presentation.output import emit
from ..services.ap_choice import FLASH_CHECK_WORKFLOW, ApNaming, choose_aps
from ..services.ap_findings import REPORT_FIELDS, RESULT_FIELDS, results_from_logs
from ..services.campaign import since_last_check
from ..services.command_lists import FLASH_CHECK_COMMANDS, read_command_file
from ..services.evidence import missing_commands
from ..services.profiles import FLEET_COMMAND
from ..services.results import (
    JSON_FILE,
    NOT_CHECKED,
    ApRecord,
    RunInfo,
    now_iso,
    read_results,
    write_results,
)
from ..services.run_controls import RunControls
from ..services.verdicts import FlashVerdicts, decide, write_group_lists
from . import history_cmd
from .exit_codes import ExitCode, help_text
from .launch import with_context
from .options import (
    by_tag_or_model,
    json_option,
    naming,
    output_choice,
    run_controls,
    without_inventory,
)
from .poll_run import PollRun, run_poll

F = TypeVar("F", bound=Callable[..., Any])

# The help of every command that polls ends with the table of exit codes ("\b": as it is).
POLLING_EPILOG = "\b\n" + help_text()
DEVICE_HELP = "label in log file names (default AP)"
FLASH_CHECK_HELP = "only flash-check models"


def _rows_for(ctx: Context, named: ApNaming, flash_check: bool = False) -> tuple[list[Any], str]:
    """The rows to poll and the selection in words: from an earlier run, a list file or names,
    or else from a fresh inventory narrowed by site tag or model group."""
    chosen = choose_aps(
        ctx.module,
        lambda: ctx.engine,
        named,
        flash_check,
        left_out=lambda row: _say_left_out(ctx, row),
    )
    ctx.console.print(f"polling {chosen.selection}", markup=False)
    return chosen.rows, chosen.selection


def _say_left_out(ctx: Context, row: Any) -> None:
    ctx.console.print(
        f"left out: {row.name} ({str(row.ip)!r}): not an AP's IPv4 address, or given twice",
        markup=False,
        style="yellow",
    )


def _exit_code(polled: PollRun) -> ExitCode:
    return ExitCode.SUCCEEDED if polled.all_succeeded else ExitCode.APS_NOT_ALL_SUCCEEDED


@click.command("poll", help="run a command list on the APs", epilog=POLLING_EPILOG)
@click.option("--commands", required=True, metavar="FILE", help="one command per line")
@click.option("--device", default="AP", metavar="DEVICE", help=DEVICE_HELP)
@click.option("--mode", default="AP Custom Cmd List", metavar="MODE", help="workflow name")
@click.option("--flash-check", is_flag=True, help=FLASH_CHECK_HELP)
@by_tag_or_model
@without_inventory
@run_controls
@with_context
def poll(
    ctx: Context,
    commands: str,
    device: str,
    mode: str,
    flash_check: bool,
    site_tag: str | None,
    model_group: str | None,
    retry: str | None,
    from_list: str | None,
    ap: tuple[str, ...],
    controls: RunControls,
) -> ExitCode:
    command_list = read_command_file(commands)
    named = naming(site_tag, model_group, retry, from_list, ap)
    rows, selection = _rows_for(ctx, named, flash_check)
    polled = run_poll(ctx, rows, selection, device, command_list, mode, controls)
    return _finish_poll(ctx, polled)


def _finish_poll(ctx: Context, polled: PollRun) -> ExitCode:
    folder = str(ctx.engine.data_dir)
    ctx.console.print(f"AP logs in {folder}", markup=False)
    emit(ctx, output_choice(), asdict(polled.run), map(asdict, polled.records), RESULT_FIELDS)
    polled.leave_if_interrupted(ctx)
    return _exit_code(polled)


def flash_check_options(function: F) -> F:
    """The options of a flash check (`airtrace flash-check`, `airtrace demo`), but the ways of
    naming the APs."""
    for option in reversed(
        [
            click.option("--commands", metavar="FILE", help="another AP command list"),
            click.option(
                "--device", default="AP", metavar="DEVICE", help="label in log file names"
            ),
            click.option(
                "--allow-partial",
                is_flag=True,
                help="run a --commands list that lacks outputs the analysis reads; "
                "the APs it cannot judge are reported as not checked",
            ),
        ]
    ):
        function = option(function)
    return function


@click.command(
    "flash-check",
    help="the whole flash check: inventory, poll, analysis",
    epilog=POLLING_EPILOG,
)
@flash_check_options
@by_tag_or_model
@without_inventory
@run_controls
@json_option
@with_context
def flash_check_command(
    ctx: Context,
    commands: str | None,
    device: str,
    allow_partial: bool,
    site_tag: str | None,
    model_group: str | None,
    retry: str | None,
    from_list: str | None,
    ap: tuple[str, ...],
    controls: RunControls,
    json: bool,
) -> ExitCode:
    named = naming(site_tag, model_group, retry, from_list, ap)
    return flash_check(ctx, commands, device, allow_partial, named, json, controls)


def flash_check(
    ctx: Context,
    commands_file: str | None,
    device: str,
    allow_partial: bool,
    named: ApNaming,
    json: bool,
    controls: RunControls | None = None,
) -> ExitCode:
    """The flash check: the APs polled for the analysis's commands, judged, the summary shown and
    the reports written."""
    commands = read_command_file(commands_file) if commands_file else FLASH_CHECK_COMMANDS
    missing = missing_commands(commands)
    if missing and not allow_partial:
        raise UsageError(
            f"{commands_file} lacks {', '.join(missing)}, which the flash analysis reads; "
            "without their output no AP can be judged (--allow-partial runs it anyway, and "
            "reports the APs as not checked)"
        )
    rows, selection = _rows_for(ctx, named, flash_check=True)
    polled = run_poll(ctx, rows, selection, device, commands, FLASH_CHECK_WORKFLOW, controls)
    folder = str(ctx.engine.data_dir)
    try:
        verdicts = _judge(ctx, folder, polled.run, polled.records)
    except KeyboardInterrupt:
        if polled.interrupted is None:
            raise
        # A second Ctrl-C: the results files stay as written.
        hard_exit(polled.interrupted.stop.exit_code or ExitCode.INTERRUPTED)
    _print_summary(ctx, json, folder, polled.run, verdicts)
    polled.leave_if_interrupted(ctx)
    return _verdict_exit_code(verdicts)


def _judge(ctx: Context, folder: str, run: RunInfo, records: list[ApRecord]) -> FlashVerdicts:
    """The verdicts of a run's APs, written into its results files and group lists."""
    verdicts = decide(folder, records, ctx.analyze, load_analysis())
    run.finished = run.finished or now_iso()
    write_results(folder, run, records)
    verdicts.group_lists = write_group_lists(folder, records)
    history_cmd.record(ctx, folder, run, verdicts.rows)
    return verdicts


def _verdict_exit_code(verdicts: FlashVerdicts) -> ExitCode:
    if NOT_CHECKED in verdicts.groups:  # every AP whose poll did not succeed is among them
        return ExitCode.APS_NOT_ALL_SUCCEEDED
    return ExitCode.SUCCEEDED


def _print_summary(
    ctx: Context, json: bool, folder: str, run: RunInfo, verdicts: FlashVerdicts
) -> None:
    """The summary on the console, report.html beside the text report, and the records for
    --json and --csv: all of them the verdicts of `verdicts`."""
    groups = verdicts.groups
    ctx.console.print(summary_table(groups))
    unchecked = not_checked_table(verdicts.rows)
    if unchecked is not None:
        ctx.console.print(unchecked)
    lists = {g: [os.path.join(folder, name)] for g, name in verdicts.group_lists.items()}
    for line in group_lists_lines(lists, folder):
        ctx.console.print(line, markup=False, highlight=False, soft_wrap=True)
    report = verdicts.report
    tail = f" Report: {report}" if report else " No AP was checked; no text report written."
    ctx.console.print(f"{summary_line(groups)}.{tail}", markup=False, highlight=False)
    page = {
        **asdict(run),
        "commands": verdicts.commands,
        "group_lists": verdicts.group_lists,
        "report": report,
    }
    since = since_last_check(ctx.workdir, folder, run.controller)
    html = write_html_report(folder, page, verdicts.rows, report, since)
    ctx.console.print(f"HTML report: {html}", markup=False, highlight=False)
    shown = {**asdict(run), "report": report, "html_report": str(html)}
    emit(ctx, output_choice(json), shown, verdicts.rows, REPORT_FIELDS)


def _skipped(ctx: Context, name: str) -> None:
    shown = repr(os.fsencode(name))
    ctx.console.print(f"skipped {shown}: its name is not UTF-8", markup=False, style="yellow")


@click.command("analyze", help="analyse the AP logs of a run folder")
@click.argument("run_folder")
@json_option
@with_context
def analyze(ctx: Context, run_folder: str, json: bool) -> ExitCode:
    """The flash check's analysis of a run folder, again: the same verdicts as the run's own,
    from its results file when it has one, else from its AP logs."""
    folder = str(Path(run_folder))
    if not os.path.isdir(folder):
        raise UserError(f"no such run folder: {folder}")
    if os.path.isfile(os.path.join(folder, JSON_FILE)):
        try:
            run, records = read_results(folder)
        except ValueError as error:
            raise UserError(str(error)) from None
        if run.command.startswith(FLEET_COMMAND):  # its logs lie in the controllers' folders
            raise UserError(
                f"{folder} is a fleet's combined run: analyse each controller's run folder "
                "(its results name them)"
            )
    else:
        run, records = results_from_logs(folder, load_analysis(), lambda name: _skipped(ctx, name))
    verdicts = _judge(ctx, folder, run, records)
    _print_summary(ctx, json, folder, run, verdicts)
    return _verdict_exit_code(verdicts)
