"""airtrace.cli.commands.history_cmd: `airtrace runs`, `airtrace show RUN` and `airtrace history
rebuild`: the runs of the working folder, from its history (data/history.sqlite), and `record`,
which every command that writes a run's results calls once they are written.

These commands only read the run folders: they never build the engine, which would make a new
run folder.
"""

from __future__ import annotations

from collections.abc import Iterable, Mapping
from dataclasses import asdict
from pathlib import Path

import click
from rich.table import Table

from airtrace.errors import UserError
from airtrace.workspace.profiles import DEFAULT

from ..host.context import Context
from ..host.engine_loading import load_analysis
from ..presentation.flash_summary import (
    group_counts,
    not_checked_table,
    summary_line,
    summary_table,
)
from ..presentation.output import print_json
from ..services import history
from ..services.profiles import profile_of
from ..services.records import document
from ..services.results import NOT_POLLED, RunInfo
from .exit_codes import ExitCode
from .launch import with_context
from .options import json_option

_SHOWN_CAUGHT_UP = 3  # names of runs caught up that a line shows before "and N more"


def record(ctx: Context, folder: str, run: RunInfo, aps: Iterable[Mapping[str, object]]) -> None:
    """Record a run whose files are written, and any run the history missed before. A history
    that cannot take it now costs the command nothing but one line: the run is in its folder,
    and the next command records it."""
    try:
        history.record_run(ctx.workdir, folder, run, aps)
    except history.HistoryUnusable as unusable:
        _say_unusable(ctx, unusable, "this run stays in its folder")
        return
    catch_up(ctx)


def catch_up(ctx: Context) -> None:
    """The history caught up with the run folders, for a command that reads from it."""
    try:
        recorded = history.catch_up(ctx.workdir, load_analysis)
    except history.HistoryUnusable as unusable:
        _say_unusable(ctx, unusable, "runs it missed stay in their folders")
        return
    if recorded:
        names = ", ".join(recorded[:_SHOWN_CAUGHT_UP])
        more = len(recorded) - _SHOWN_CAUGHT_UP
        names += f" and {more} more" if more > 0 else ""
        ctx.console.print(
            f"history: recorded {len(recorded)} run(s) it had missed: {names}",
            markup=False,
            highlight=False,
        )


def _say_unusable(ctx: Context, unusable: history.HistoryUnusable, kept: str) -> None:
    where = _shown_path(ctx, unusable.path)
    if unusable.busy:
        then = "the next command records it"
    else:
        then = "'airtrace history rebuild' makes the history again"
    ctx.console.print(
        f"history: {where} cannot be used now ({unusable.why}); {kept}, {then}",
        style="yellow",
        markup=False,
        highlight=False,
    )


def _shown_path(ctx: Context, path: Path) -> str:
    try:
        return str(path.relative_to(ctx.workdir))
    except ValueError:
        return str(path)


@click.command("runs", help="list the runs of the working folder, from its history")
@json_option
@with_context
def runs(ctx: Context, json: bool) -> ExitCode:
    catch_up(ctx)
    try:
        summaries = history.list_runs(ctx.workdir)
    except history.HistoryUnusable as unusable:
        raise UserError(unreadable_history(ctx, unusable)) from None
    if json:
        print_json({"runs": [asdict(s) for s in summaries]})
        return ExitCode.SUCCEEDED
    if not summaries:
        ctx.console.print("no runs recorded yet", markup=False)
        return ExitCode.SUCCEEDED
    ctx.console.print(_runs_table(summaries))
    return ExitCode.SUCCEEDED


def _runs_table(summaries: list[history.RunSummary]) -> Table:
    table = Table(show_edge=False, header_style="bold")
    table.add_column("started", overflow="fold")
    # Whole, so that it can be copied into `airtrace show`; the other columns give way.
    table.add_column("run folder", min_width=max(len(s.folder) for s in summaries))
    for column in ("controller", "command", "selection", "APs"):
        table.add_column(column, overflow="fold")
    for s in summaries:
        when = s.started.replace("T", " ")[:16]
        table.add_row(when, s.folder, _controller(s), s.command, s.selection, _counts(s))
    return table


def _controller(summary: history.RunSummary) -> str:
    """The controller of a run, with the name of its profile where a profile's engine made it."""
    profile = profile_of(summary.folder)
    if profile in ("", DEFAULT):
        return summary.controller
    return f"{summary.controller} ({profile})"


def _counts(summary: history.RunSummary) -> str:
    """The APs of a run by verdict (most urgent first), or by poll outcome before an analysis."""
    if summary.verdicts:
        groups = [g for g, n in summary.verdicts.items() for _ in range(n)]
        counted = [(g, n) for g, n in group_counts(groups) if n]
    else:
        counted = sorted(summary.statuses.items())
    lines = [f"{n} {what}" for what, n in counted]
    if summary.stopped:
        lines.append(f"stopped: {summary.stopped}")
    return "\n".join(lines) or "0"


@click.command("show", help="show a run's summary from the history, without analysing it again")
@click.argument("run")
@json_option
@with_context
def show(ctx: Context, run: str, json: bool) -> ExitCode:
    catch_up(ctx)
    try:
        found = history.run_detail(ctx.workdir, run)
    except history.HistoryUnusable as unusable:
        raise UserError(unreadable_history(ctx, unusable)) from None
    if found is None:
        raise UserError(
            f"no run {run} in the history ('airtrace runs' lists them; 'airtrace history "
            "rebuild' takes in run folders it has not seen)"
        )
    facts, aps = found
    if json:
        print_json(document(facts, aps))
        return ExitCode.SUCCEEDED
    for name in ("folder", "controller", "command", "selection", "started", "finished"):
        ctx.console.print(f"{name + ':':<11} {facts[name]}", markup=False, highlight=False)
    if facts["stopped"]:
        ctx.console.print(f"stopped:    {facts['stopped']}", markup=False, style="yellow")
    groups = [str(ap["group"]) for ap in aps]
    if any(groups):
        ctx.console.print(summary_table(groups))
        unchecked = not_checked_table(aps)
        if unchecked is not None:
            ctx.console.print(unchecked)
        ctx.console.print(f"{summary_line(groups)}.", markup=False, highlight=False)
    else:
        statuses = [str(ap["status"]) for ap in aps]
        counted = ", ".join(f"{statuses.count(s)} {s}" for s in sorted(set(statuses)))
        polled = len(aps) - statuses.count(NOT_POLLED)
        line = f"{len(aps)} APs, {polled} polled: {counted or 'none'}; not analysed"
        ctx.console.print(line, markup=False, highlight=False)
    return ExitCode.SUCCEEDED


def unreadable_history(ctx: Context, unusable: history.HistoryUnusable) -> str:
    return (
        f"the history {_shown_path(ctx, unusable.path)} cannot be read ({unusable.why}); "
        "'airtrace history rebuild' makes it again from the run folders"
    )


@click.group("history", help="the run history of the working folder (data/history.sqlite)")
def history_group() -> None:
    pass


@history_group.command("rebuild", help="make the run history again from the run folders")
@with_context
def rebuild(ctx: Context) -> ExitCode:
    rebuilt = history.rebuild(ctx.workdir, load_analysis)
    if rebuilt.set_aside:
        ctx.console.print(
            f"history: the unusable file was moved to {_shown_path(ctx, Path(rebuilt.set_aside))}",
            style="yellow",
            markup=False,
            highlight=False,
        )
    path = _shown_path(ctx, history.history_path(ctx.workdir))
    ctx.console.print(f"{path}: {rebuilt.runs} run(s) recorded", markup=False, highlight=False)
    return ExitCode.SUCCEEDED
