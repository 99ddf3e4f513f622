"""airtrace.cli.poll_cmd: `airtrace poll`, `airtrace image-download`, `airtrace flash-check` and
`airtrace analyze`: the long operations, with live progress, results files and a clean Ctrl-C."""

from __future__ import annotations

import os
from dataclasses import asdict
from pathlib import Path

from . import ap_sources, exit_codes
from .ap_findings import REPORT_FIELDS, RESULT_FIELDS
from .command_lists import FLASH_CHECK_COMMANDS, read_command_file
from .context import Context
from .controller_cmd import FLASH_CHECK_WORKFLOW, fetch_rows, select_rows
from .errors import UserError
from .flash_summary import (
    ap_log_count,
    assign_groups,
    summary_line,
    summary_table,
)
from .html_report import write_run_report
from .output import emit
from .poll_run import PollRun, run_poll, save
from .results import JSON_FILE, NO_ACTION_NEEDED, NOT_CHECKED, OK, ApRecord, read_results
from .selection import lists_kept_on_failure


def _rows_for(ctx: Context, args, flash_check: bool = False):
    """The rows to poll and the selection in words: from an earlier run, a list file or names,
    or else from a fresh inventory narrowed by site tag or model group."""
    confd = Path(ctx.module.CONFD)
    retry, from_list, names = (getattr(args, k, None) for k in ("retry", "from_list", "ap"))
    if retry:
        listed, total = ap_sources.retry(Path(retry))
        selection = f"retry of {retry}: {len(listed)} of its {total} APs"
    elif from_list:
        listed = ap_sources.from_list(Path(from_list), confd)
        selection = f"{len(listed)} APs listed in {from_list}"
    elif names:
        listed = ap_sources.named(names, confd)
        selection = f"{len(listed)} APs named on the command line"
    else:
        # An empty inventory or selection leaves the list files as they were.
        with lists_kept_on_failure(confd):
            rows = fetch_rows(ctx, flash_check or getattr(args, "flash_check", False))
            chosen, selection = select_rows(ctx, rows, args.site_tag, args.model_group)
            ctx.engine.write_filtered_ap_list(chosen)
        listed = None
    if listed is not None:
        ApRow = ctx.module.ApRow
        chosen = [ApRow(ip=a.ip, model=a.model, name=a.name, site_tag=a.site_tag) for a in listed]
        ctx.engine.write_filtered_ap_list(chosen)
    ctx.console.print(f"polling {selection}", markup=False)
    return chosen, selection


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
    run, records = read_results(folder)
    emit(ctx, args, asdict(run), map(asdict, records), RESULT_FIELDS)
    return _exit_code(polled)


def flash_check(ctx: Context, args) -> int:
    commands = read_command_file(args.commands) if args.commands else FLASH_CHECK_COMMANDS
    rows, selection = _rows_for(ctx, args, flash_check=True)
    polled = run_poll(ctx, rows, selection, args.device, commands, FLASH_CHECK_WORKFLOW)
    folder = str(ctx.engine.data_dir)
    report = None
    if any(r.status == OK for r in polled.records):
        analysis, report = ctx.analyze(folder)
    else:  # nothing to analyse: no AP gave its flash state
        analysis = []
    assign_groups(polled.records, analysis)
    save(ctx, polled.run, polled.records)
    _print_summary(ctx, args, folder, [r.group for r in polled.records], analysis, report)
    return _exit_code(polled)


def _print_summary(
    ctx: Context, args, folder: str, groups: list[str], analysis, report: str | None
) -> None:
    """The summary on the console, report.html beside the text report, and the records for
    --json and --csv."""
    ctx.console.print(summary_table(groups))
    tail = f" Report: {report}" if report else " No AP was checked; no text report written."
    ctx.console.print(f"{summary_line(groups)}.{tail}", markup=False, highlight=False)
    html = write_run_report(folder, analysis, report or "")
    ctx.console.print(f"HTML report: {html.path}", markup=False, highlight=False)
    run = {**html.results.get("run", {}), "report": report or "", "html_report": str(html.path)}
    emit(ctx, args, run, html.rows, REPORT_FIELDS)


def analyze(ctx: Context, args) -> int:
    """The flash check's analysis of a run folder, again. With the run's results file the APs
    whose poll failed stay "not checked"; without it every AP log counts as checked."""
    folder = str(Path(args.run_folder))
    if not os.path.isdir(folder):
        raise UserError(f"no such run folder: {folder}")
    records = _recorded(folder)
    analysis: list[dict]
    report: str | None
    if records is not None and not any(r.status == OK for r in records):
        analysis, report = [], None  # no AP of the run gave its flash state
    else:
        logs = ap_log_count(folder)
        analysis, report = ctx.analyze(folder)
    if records is not None:
        assign_groups(records, analysis)
        groups = [r.group for r in records]
    else:
        groups = [a["recovery"] for a in analysis]
        groups += [NO_ACTION_NEEDED] * max(0, logs - len(groups))
    _print_summary(ctx, args, folder, groups, analysis, report)
    if NOT_CHECKED in groups:
        return exit_codes.APS_NOT_ALL_SUCCEEDED
    return exit_codes.SUCCEEDED


def _recorded(folder: str) -> list[ApRecord] | None:
    """The AP records of the run's results file, or None when the folder has none."""
    if not os.path.isfile(os.path.join(folder, JSON_FILE)):
        return None
    try:
        return read_results(folder)[1]
    except ValueError as error:
        raise UserError(str(error)) from None
