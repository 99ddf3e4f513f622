"""airtrace.cli.commands.poll_run: one run of the engine's poller, steered by the run controls,
shown live, ending in results files.

Every AP the run was asked to poll gets a record in results.json and results.csv of the run
folder: written as the run goes (so that a killed process leaves what had finished), when the
poller returns, and also when a signal, a failure limit or an error ends the run early.
"""

from __future__ import annotations

import os
import time
from collections.abc import Callable, Mapping, Sequence
from dataclasses import asdict, dataclass, replace
from typing import Any

from rich.table import Table

from ..host.context import Context
from ..host.interrupt import Interrupted, hard_exit, run_interruptible, signals_to
from ..host.run_steering import RunSteering
from ..presentation.display import LiveDisplay, outcome
from ..services import ap_logs, reasons
from ..services.engine_facts import succeeded
from ..services.evidence import rejection_detail
from ..services.reasons import INTERRUPTED
from ..services.results import FAILED, NOT_POLLED, OK, ApRecord, RunInfo, now_iso, write_results
from ..services.run_controls import RunControls
from ..services.run_status import RunStatus
from . import history_cmd
from .exit_codes import ExitCode

SAVE_EVERY_SECONDS = 2.0
UNFINISHED = "unfinished"  # the reason of the APs in flight when the results were last saved


@dataclass
class _Farewell:
    """The line that tells of a stopped run, said once: by the command when it is done with the
    run's files, or by a later signal that makes it leave before."""

    ctx: Context
    interrupted: Interrupted | None = None
    _said: bool = False

    def say(self) -> None:
        if self.interrupted is None or self._said:
            return
        self._said = True
        left = "; APs still waiting on a device were left behind"
        left = "" if self.interrupted.finished else left
        self.ctx.console.print(f"interrupted: the engine was shut down{left}", style="yellow")


@dataclass
class PollRun:
    run: RunInfo
    records: list[ApRecord]
    farewell: _Farewell

    @property
    def interrupted(self) -> Interrupted | None:
        """What stopped the run, when a signal did."""
        return self.farewell.interrupted

    @property
    def all_succeeded(self) -> bool:
        return all(r.status == OK for r in self.records)

    def leave_if_interrupted(self, ctx: Context) -> None:
        """After a signal, once the run's files are written: say so and leave with 128 + the
        signal's number (130 for Ctrl-C), without waiting for the workers that still wait on a
        device."""
        if self.interrupted is None:
            return
        self.farewell.say()
        hard_exit(self.interrupted.stop.exit_code or ExitCode.INTERRUPTED)


def _reason_of(ctx: Context, ip: str, status: str) -> str:
    if succeeded(status):
        return ""
    watch = ctx.watch
    return reasons.status_reason(status, watch.login_failure(ip), watch.session_closed(ip))


class _Saver:
    """The results files rewritten while the run goes, at most every SAVE_EVERY_SECONDS and only
    when an AP finished since the last time."""

    def __init__(self, save: Callable[[], None], status: RunStatus) -> None:
        self._save = save
        self._status = status
        self._saved_at = time.monotonic()
        self._saved_count = -1

    def __call__(self) -> None:
        count = len(self._status.results)
        if count == self._saved_count or time.monotonic() - self._saved_at < SAVE_EVERY_SECONDS:
            return
        self._saved_count, self._saved_at = count, time.monotonic()
        self._save()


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


def with_set_aside(records: list[ApRecord], set_aside: Mapping[int, ApRecord]) -> list[ApRecord]:
    """The records of a whole selection: `records` (of the rows polled, in order) with the
    records of the APs set aside before the poll at their positions in the selection."""
    polled = iter(records)
    return [
        set_aside[p] if p in set_aside else next(polled)
        for p in range(len(records) + len(set_aside))
    ]


def save(ctx: Context, run: RunInfo, records: list[ApRecord]) -> None:
    run.finished = run.finished or now_iso()
    write_results(run.folder, run, records)
    history_cmd.record(ctx, run.folder, run, map(asdict, records))


def run_poll(
    ctx: Context,
    rows: list[Any],
    selection: str,
    device: str,
    commands: list[str],
    mode: str,
    controls: RunControls | None = None,
    set_aside: Mapping[int, ApRecord] | None = None,
) -> PollRun:
    """Poll `rows` under `controls`, show it live, write the results files; a signal or a failure
    limit shuts the engine down and writes what finished (see PollRun.leave_if_interrupted).
    `set_aside`: the records of APs of the selection that are not polled, by their position in
    it; the results files and the run's records hold them among the polled ones."""
    set_aside = set_aside or {}
    controls = controls or RunControls()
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
    steering = RunSteering(engine, ctx.session_control, controls, status)
    cut_short = ""

    def on_log(line: str) -> None:
        if steering.begins(line):  # a worker beginning an AP may wait here for a free slot
            status.on_log(line)
        sink(line)

    def on_update(*values: Any) -> None:
        if not steering.counts(int(values[0])):
            return
        result = display.ap_update(*values)
        steering.finished(result)
        if not result.succeeded:  # the full text for the log, the short one for the screen
            sink(f"[RESULT] {result.name} {result.ip} {result.reason}: {result.detail}")

    def save_so_far() -> None:
        so_far = replace(run, stopped=UNFINISHED)
        records = build_records(ctx, status, device, folder, UNFINISHED)
        write_results(folder, so_far, with_set_aside(records, set_aside))

    save_now_and_then = _Saver(save_so_far, status)

    def on_wait() -> None:
        display.tick()
        save_now_and_then()

    signalled = steering.signalled
    farewell = _Farewell(ctx)
    # The run's closing lines are said before a later signal may end the command at once.
    with signals_to(signalled, INTERRUPTED, farewell.say):
        with LiveDisplay(ctx.console, status, mode) as display:
            engine.log_cb = on_log
            engine.progress_cb = status.on_progress
            engine.ap_update_cb = on_update
            try:
                run_interruptible(
                    lambda: engine.run_ap_poller(rows, device, commands, mode),
                    steering.halt,
                    signalled,
                    on_wait=on_wait,
                )
            except Interrupted as stopped:
                farewell.interrupted = stopped
            except BaseException as error:
                cut_short = reasons.first_line(str(error)) or type(error).__name__
                raise
            finally:
                engine.log_cb = sink
                steering.release()
                cut_short = steering.stopping or cut_short
                run.stopped = cut_short
                records = build_records(ctx, status, device, folder, cut_short)
                save(ctx, run, with_set_aside(records, set_aside))
        if steering.drained:
            ctx.console.print(f"{steering.drained}: no further AP was begun", style="yellow")
        print_totals(ctx, records)
        ctx.console.print(f"results: {os.path.join(folder, 'results.json')}", markup=False)
    return PollRun(run, with_set_aside(records, set_aside), farewell)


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
