"""airtrace.cli.poll_cmd: `airtrace poll`, `airtrace image-download`, `airtrace flash-check` and
`airtrace analyze`: the long operations, with live progress and a clean Ctrl-C."""

from __future__ import annotations

import os
from collections import Counter
from pathlib import Path

from rich.table import Table

from .ap_findings import REPORT_FIELDS
from .command_lists import FLASH_CHECK_COMMANDS, read_command_file
from .context import Context
from .controller_cmd import FLASH_CHECK_WORKFLOW, fetch_rows, select_rows
from .display import LiveDisplay, RunStatus, results_table
from .html_report import RunReport, write_run_report
from .interrupt import Interrupted, hard_exit, run_interruptible
from .output import emit
from .recovery import RECOVERY_ORDER


def _poll(ctx: Context, rows, device: str, commands: list[str], mode: str) -> RunStatus:
    """Run the engine's poller over `rows` with live progress; Ctrl-C shuts the engine down."""
    engine = ctx.engine
    ctx.console.print(f"run folder: {engine.data_dir}", markup=False, highlight=False)
    status = RunStatus(len(rows))
    with LiveDisplay(ctx.console, status, mode) as display:
        engine.progress_cb = status.on_progress
        engine.ap_update_cb = display.ap_update
        try:
            run_interruptible(
                lambda: engine.run_ap_poller(rows, device, commands, mode), engine.shutdown
            )
        except Interrupted as stop:
            display.__exit__(None, None, None)
            _print_totals(ctx, status, interrupted=True)
            ctx.console.print(
                "interrupted: the engine was shut down"
                + ("" if stop.finished else "; APs still waiting on a device were left behind"),
                style="yellow",
            )
            hard_exit(130)
    _print_totals(ctx, status, interrupted=False)
    return status


def _print_totals(ctx: Context, status: RunStatus, interrupted: bool) -> None:
    results, _ = status.snapshot()
    problems = [r for r in results if not r.succeeded]
    if problems:
        ctx.console.print(results_table(problems, "APs that did not succeed"))
    unfinished = status.total - len(results)
    line = f"polled {len(results)} of {status.total} APs: {status.succeeded} succeeded, "
    line += f"{status.failed} failed"
    if interrupted or unfinished:
        line += f", {unfinished} not finished"
    ctx.console.print(line, highlight=False)


def _rows_for(ctx: Context, args, flash_check: bool = False):
    rows = fetch_rows(ctx, flash_check or getattr(args, "flash_check", False))
    chosen, summary = select_rows(ctx, rows, args.site_tag, args.model_group)
    ctx.engine.write_filtered_ap_list(chosen)
    ctx.console.print(f"polling {summary}", markup=False)
    return chosen


def poll(ctx: Context, args) -> int:
    commands = read_command_file(args.commands)
    rows = _rows_for(ctx, args)
    status = _poll(ctx, rows, args.device, commands, args.mode)
    ctx.console.print(f"AP logs in {ctx.engine.data_dir}", markup=False)
    return 0 if status.failed == 0 else 3


def image_download(ctx: Context, args) -> int:
    rows = _rows_for(ctx, args)
    status = _poll(ctx, rows, args.device, [], "AP Image Download")
    ctx.console.print(f"AP logs in {ctx.engine.data_dir}", markup=False)
    return 0 if status.failed == 0 else 3


def flash_check(ctx: Context, args) -> int:
    commands = read_command_file(args.commands) if args.commands else FLASH_CHECK_COMMANDS
    rows = _rows_for(ctx, args, flash_check=True)
    _poll(ctx, rows, args.device, commands, FLASH_CHECK_WORKFLOW)
    print_analysis(ctx, ctx.engine.data_dir)
    return 0


def print_analysis(ctx: Context, folder: str) -> RunReport:
    # Counted before the analysis, which then adds its report (a .log file) to the folder.
    analysed = sum(
        1
        for name in os.listdir(folder)
        if name.lower().endswith(".log") and os.path.isfile(os.path.join(folder, name))
    )
    records, report = ctx.analyze(folder)
    by_group = Counter(record["recovery"] for record in records)
    table = Table(title="Flash check summary", show_edge=False, header_style="bold")
    table.add_column("recovery")
    table.add_column("APs", justify="right")
    for recovery in RECOVERY_ORDER:
        if by_group[recovery]:
            table.add_row(recovery, str(by_group[recovery]))
    table.add_row("no action needed", str(analysed - len(records)), style="green")
    ctx.console.print(table)
    html = write_run_report(folder, records, report)
    ctx.console.print(
        f"{analysed} AP logs analysed, {len(records)} susceptible. Report: {report}\n"
        f"HTML report: {html.path}",
        markup=False,
        highlight=False,
    )
    return html


def analyze(ctx: Context, args) -> int:
    folder = str(Path(args.run_folder))
    report = print_analysis(ctx, folder)
    run = {
        **report.results.get("run", {}),
        "report": report.text_report,
        "html_report": report.path,
    }
    emit(ctx, args, run, report.rows, REPORT_FIELDS)
    return 0
