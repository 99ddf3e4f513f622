"""airtrace.cli.commands.poll_cmd: `airtrace poll`, `airtrace image-download`, `airtrace
flash-check` and `airtrace analyze`: the long operations, with live progress, results files and a
clean Ctrl-C."""

from __future__ import annotations

import os
from dataclasses import asdict
from pathlib import Path

from airtrace.errors import UsageError, UserError

from ..host.context import Context
from ..host.engine_loading import load_analysis
from ..host.interrupt import hard_exit
from ..presentation.flash_summary import not_checked_table, summary_line, summary_table
from ..presentation.html_report import write_html_report
from ..presentation.output import emit
from ..services.ap_choice import FLASH_CHECK_WORKFLOW, choose_aps
from ..services.ap_findings import REPORT_FIELDS, RESULT_FIELDS, results_from_logs
from ..services.command_lists import FLASH_CHECK_COMMANDS, read_command_file
from ..services.evidence import missing_commands
from ..services.results import (
    JSON_FILE,
    NOT_CHECKED,
    ApRecord,
    RunInfo,
    now_iso,
    read_results,
    write_results,
)
from ..services.verdicts import FlashVerdicts, decide, write_group_lists
from . import exit_codes
from .controller_cmd import naming_of
from .poll_run import PollRun, run_poll


def _rows_for(ctx: Context, args, flash_check: bool = False):
    """The rows to poll and the selection in words: from an earlier run, a list file or names,
    or else from a fresh inventory narrowed by site tag or model group."""
    chosen = choose_aps(
        ctx.module,
        lambda: ctx.engine,
        naming_of(args),
        flash_check or getattr(args, "flash_check", False),
        left_out=lambda row: _say_left_out(ctx, row),
    )
    ctx.console.print(f"polling {chosen.selection}", markup=False)
    return chosen.rows, chosen.selection


def _say_left_out(ctx: Context, row) -> None:
    ctx.console.print(
        f"left out: {row.name} ({str(row.ip)!r}): not an AP's IPv4 address, or given twice",
        markup=False,
        style="yellow",
    )


def _exit_code(polled: PollRun) -> int:
    return exit_codes.SUCCEEDED if polled.all_succeeded else exit_codes.APS_NOT_ALL_SUCCEEDED


def poll(ctx: Context, args) -> int:
    commands = read_command_file(args.commands)
    rows, selection = _rows_for(ctx, args)
    polled = run_poll(ctx, rows, selection, args.device, commands, args.mode)
    return _finish_poll(ctx, args, polled)


def image_download(ctx: Context, args) -> int:
    rows, selection = _rows_for(ctx, args)
    polled = run_poll(ctx, rows, selection, args.device, [], "AP Image Download")
    return _finish_poll(ctx, args, polled)


def _finish_poll(ctx: Context, args, polled: PollRun) -> int:
    folder = str(ctx.engine.data_dir)
    ctx.console.print(f"AP logs in {folder}", markup=False)
    emit(ctx, args, asdict(polled.run), map(asdict, polled.records), RESULT_FIELDS)
    polled.leave_if_interrupted(ctx)
    return _exit_code(polled)


def flash_check(ctx: Context, args) -> int:
    commands = read_command_file(args.commands) if args.commands else FLASH_CHECK_COMMANDS
    missing = missing_commands(commands)
    if missing and not args.allow_partial:
        raise UsageError(
            f"{args.commands} lacks {', '.join(missing)}, which the flash analysis reads; "
            "without their output no AP can be judged (--allow-partial runs it anyway, and "
            "reports the APs as not checked)"
        )
    rows, selection = _rows_for(ctx, args, flash_check=True)
    polled = run_poll(ctx, rows, selection, args.device, commands, FLASH_CHECK_WORKFLOW)
    folder = str(ctx.engine.data_dir)
    try:
        verdicts = _judge(ctx, folder, polled.run, polled.records)
    except KeyboardInterrupt:
        if polled.interrupted is None:
            raise
        hard_exit(exit_codes.INTERRUPTED)  # a second Ctrl-C: the results files stay as written
    _print_summary(ctx, args, folder, polled.run, verdicts)
    polled.leave_if_interrupted(ctx)
    return _verdict_exit_code(verdicts)


def _judge(ctx: Context, folder: str, run: RunInfo, records: list[ApRecord]) -> FlashVerdicts:
    """The verdicts of a run's APs, written into its results files and group lists."""
    verdicts = decide(folder, records, ctx.analyze, load_analysis())
    run.finished = run.finished or now_iso()
    write_results(folder, run, records)
    verdicts.group_lists = write_group_lists(folder, records)
    return verdicts


def _verdict_exit_code(verdicts: FlashVerdicts) -> int:
    if NOT_CHECKED in verdicts.groups:  # every AP whose poll did not succeed is among them
        return exit_codes.APS_NOT_ALL_SUCCEEDED
    return exit_codes.SUCCEEDED


def _print_summary(ctx: Context, args, folder: str, run: RunInfo, verdicts: FlashVerdicts) -> None:
    """The summary on the console, report.html beside the text report, and the records for
    --json and --csv: all of them the verdicts of `verdicts`."""
    groups = verdicts.groups
    ctx.console.print(summary_table(groups))
    unchecked = not_checked_table(verdicts.rows)
    if unchecked is not None:
        ctx.console.print(unchecked)
    report = verdicts.report
    tail = f" Report: {report}" if report else " No AP was checked; no text report written."
    ctx.console.print(f"{summary_line(groups)}.{tail}", markup=False, highlight=False)
    page = {
        **asdict(run),
        "commands": verdicts.commands,
        "group_lists": verdicts.group_lists,
        "report": report,
    }
    html = write_html_report(folder, page, verdicts.rows, report)
    ctx.console.print(f"HTML report: {html}", markup=False, highlight=False)
    shown = {**asdict(run), "report": report, "html_report": str(html)}
    emit(ctx, args, shown, verdicts.rows, REPORT_FIELDS)


def _skipped(ctx: Context, name: str) -> None:
    shown = repr(os.fsencode(name))
    ctx.console.print(f"skipped {shown}: its name is not UTF-8", markup=False, style="yellow")


def analyze(ctx: Context, args) -> int:
    """The flash check's analysis of a run folder, again: the same verdicts as the run's own,
    from its results file when it has one, else from its AP logs."""
    folder = str(Path(args.run_folder))
    if not os.path.isdir(folder):
        raise UserError(f"no such run folder: {folder}")
    if os.path.isfile(os.path.join(folder, JSON_FILE)):
        try:
            run, records = read_results(folder)
        except ValueError as error:
            raise UserError(str(error)) from None
    else:
        run, records = results_from_logs(folder, load_analysis(), lambda name: _skipped(ctx, name))
    verdicts = _judge(ctx, folder, run, records)
    _print_summary(ctx, args, folder, run, verdicts)
    return _verdict_exit_code(verdicts)
