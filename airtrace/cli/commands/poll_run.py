"""airtrace.cli.commands.poll_run: one run of the engine's poller, shown live, ending in results
files.

Every AP the run was asked to poll gets a record in results.json and results.csv of the run
folder: written when the poller returns, and also when Ctrl-C or an error ends the run early.
"""

from __future__ import annotations

import os
from collections.abc import Callable, Sequence
from dataclasses import dataclass
from typing import Any

from rich.table import Table

from ..host.context import Context
from ..host.interrupt import Interrupted, hard_exit, run_interruptible
from ..presentation.display import LiveDisplay, outcome
from ..services import ap_logs, reasons
from ..services.engine_facts import succeeded
from ..services.evidence import rejection_detail
from ..services.results import FAILED, NOT_POLLED, OK, ApRecord, RunInfo, now_iso, write_results
from ..services.run_status import RunStatus
from .exit_codes import ExitCode


@dataclass
class PollRun:
    run: RunInfo
    records: list[ApRecord]
    interrupted: Interrupted | None = None  # Ctrl-C ended the run

    @property
    def all_succeeded(self) -> bool:
        return all(r.status == OK for r in self.records)

    def leave_if_interrupted(self, ctx: Context) -> None:
        """After Ctrl-C, once the run's files are written: say so and leave with exit code 130,
        without waiting for the workers that still wait on a device."""
        if self.interrupted is None:
            return
        left = "; APs still waiting on a device were left behind"
        left = "" if self.interrupted.finished else left
        ctx.console.print(f"interrupted: the engine was shut down{left}", style="yellow")
        hard_exit(ExitCode.INTERRUPTED)


def _reason_of(ctx: Context, ip: str, status: str) -> str:
    if succeeded(status):
        return ""
    watch = ctx.watch
    return reasons.status_reason(status, watch.login_failure(ip), watch.session_closed(ip))


def _log_file(ctx: Context, device: str, name: str) -> str:
    """The AP log's file name, as the engine makes it."""
    return f"{device}_{ctx.module._safe_filename(name)}.log"


def _log_name(ctx: Context, folder: str, device: str, name: str) -> str:
    file_name = _log_file(ctx, device, name)
    return file_name if os.path.isfile(os.path.join(folder, file_name)) else ""


def _rejected_in(
    ctx: Context, folder: str, device: str, rows: Sequence[Any]
) -> Callable[[int], str]:
    """For a poll the engine reports as a success: the commands its device refused, read from
    the AP's last run record in its log."""

    def rejected(position: int) -> str:
        row = rows[position]
        path = os.path.join(folder, _log_file(ctx, device, str(row.name)))
        try:
            runs = ap_logs.read_log(path)
        except OSError:
            return ""
        record = ap_logs.last_record_of(runs, str(row.name), str(row.ip))
        return rejection_detail(record.rejections()) if record else ""

    return rejected


def build_records(
    ctx: Context, status: RunStatus, device: str, folder: str, cut_short: str
) -> list[ApRecord]:
    """One record per row of the run; `cut_short` is the reason of the APs that the run never
    reported ("interrupted", or the first line of the error that ended it)."""
    results, _ = status.snapshot()
    by_position = {r.position: r for r in results}
    records = []
    for position, row in enumerate(status.rows):
        record = ApRecord(
            name=str(row.name),
            address=str(row.ip),
            model=str(row.model),
            site_tag=str(getattr(row, "site_tag", "") or ""),
            started=status.started_at(position),
            log=_log_name(ctx, folder, device, str(row.name)),
        )
        result = by_position.get(position)
        if result is None:
            record.reason = cut_short
        else:
            record.status = OK if result.succeeded else FAILED
            record.reason, record.detail = result.reason, result.detail
            record.model, record.finished = result.model or record.model, result.finished
        records.append(record)
    return records


def save(ctx: Context, run: RunInfo, records: list[ApRecord]) -> None:
    run.finished = run.finished or now_iso()
    write_results(run.folder, run, records)


def run_poll(
    ctx: Context,
    rows: list[Any],
    selection: str,
    device: str,
    commands: list[str],
    mode: str,
) -> PollRun:
    """Poll `rows`, show it live, write the results files; Ctrl-C shuts the engine down, writes
    what finished and leaves with exit code 130."""
    engine = ctx.engine
    sink = ctx.sink
    folder = str(engine.data_dir)
    ctx.console.print(f"run folder: {folder}", markup=False, highlight=False)
    run = RunInfo(
        folder=folder,
        controller=engine.ini.get("WLC", "wlc_ip"),
        command=ctx.command_line,
        started=now_iso(),
        selection=selection,
    )
    status = RunStatus(
        rows,
        lambda ip, text: _reason_of(ctx, ip, text),
        _rejected_in(ctx, folder, device, rows),
    )
    stop: Interrupted | None = None
    cut_short = ""

    def on_log(line: str) -> None:
        status.on_log(line)
        sink(line)

    def on_update(*values: Any) -> None:
        result = display.ap_update(*values)
        if not result.succeeded:  # the full text for the log, the short one for the screen
            sink(f"[RESULT] {result.name} {result.ip} {result.reason}: {result.detail}")

    with LiveDisplay(ctx.console, status, mode) as display:
        engine.log_cb = on_log
        engine.progress_cb = status.on_progress
        engine.ap_update_cb = on_update
        try:
            run_interruptible(
                lambda: engine.run_ap_poller(rows, device, commands, mode),
                engine.shutdown,
                on_wait=display.tick,
            )
        except Interrupted as interrupted:
            stop, cut_short = interrupted, reasons.INTERRUPTED
            run.stopped = reasons.INTERRUPTED
        except BaseException as error:
            cut_short = reasons.first_line(str(error)) or type(error).__name__
            run.stopped = cut_short
            raise
        finally:
            engine.log_cb = sink
            records = build_records(ctx, status, device, folder, cut_short)
            save(ctx, run, records)
    print_totals(ctx, records)
    ctx.console.print(f"results: {os.path.join(folder, 'results.json')}", markup=False)
    return PollRun(run, records, stop)


def print_totals(ctx: Context, records: list[ApRecord]) -> None:
    problems = [r for r in records if r.status == FAILED]
    if problems:
        table = Table(title="APs that did not succeed", show_edge=False, header_style="bold")
        for column in ("AP", "address", "model", "reason"):
            table.add_column(column, overflow="fold")
        for r in problems:
            table.add_row(r.name, r.address, r.model, outcome(False, r.reason or r.detail))
        ctx.console.print(table)
    counts = {s: sum(r.status == s for r in records) for s in (OK, FAILED, NOT_POLLED)}
    line = (
        f"polled {counts[OK] + counts[FAILED]} of {len(records)} APs: {counts[OK]} succeeded, "
        f"{counts[FAILED]} failed"
    )
    if counts[NOT_POLLED]:
        line += f", {counts[NOT_POLLED]} not finished"
    ctx.console.print(line, highlight=False)
