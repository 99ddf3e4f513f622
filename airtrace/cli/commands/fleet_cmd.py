"""airtrace.cli.commands.fleet_cmd: `airtrace fleet [--controllers A,B] [--parallel N] COMMAND
ARGS...`: a poll, flash check or image download on several controllers side by side, ending in
one combined run: its results files, a flash check's report and summary, one history entry.

Each controller's command is an `airtrace --controller NAME COMMAND ARGS` process of its own (see
host.fleet_children), a real run with its own run folder and history entry. A controller whose
command fails before it polls (a refused login, an unreachable controller) is told in the
summary and stops no other. The exit code is the worst of the controllers' (see FLEET_EPILOG).
"""

from __future__ import annotations

import os
import sys
import threading
from dataclasses import asdict
from pathlib import Path
from typing import cast

import click

from airtrace.errors import UsageError, UserError
from airtrace.workspace.profiles import CONTROLLER_ENV, DEFAULT, check_name, profile_folder

from ..host.context import Context
from ..host.engine_loading import load_analysis
from ..host.fleet_children import Child, FleetRun
from ..presentation.flash_summary import (
    group_lists_lines,
    not_checked_table,
    summary_line,
    summary_table,
)
from ..presentation.html_report import write_html_report
from ..services import fleet_results
from ..services.profiles import FLEET_COMMAND, controller_names, fleet_names
from ..services.reasons import INTERRUPTED
from ..services.results import RunInfo, now_iso, write_results
from ..services.safe_text import for_terminal
from . import history_cmd
from .exit_codes import ExitCode
from .launch import Launch, with_context
from .poll_run import print_totals

HOST_KEYS_DEFAULT = "pin"
COMMANDS = ("poll", "flash-check", "image-download")
DEFAULT_PARALLEL = 4
# From the mildest to the worst: the fleet's exit code is the worst of its controllers'.
SEVERITY = (
    ExitCode.SUCCEEDED,
    ExitCode.APS_NOT_ALL_SUCCEEDED,
    ExitCode.EXPECTED_FAILURE,
    ExitCode.USAGE_ERROR,
)
FLEET_EPILOG = (
    "\b\nexit code: the worst of the controllers' commands (from the mildest: 0, 3, 1, 2, then "
    "a signal's 128 + N); a signal that stopped the fleet gives its own"
)
# Options of the controllers' commands that print their records on standard output, which the
# fleet shows line by line: the combined records are in the fleet's run folder.
OWN_OUTPUT = ("--json", "--csv")


@click.command(
    "fleet",
    help="run poll, flash-check or image-download on several controllers side by side, with "
    "one combined results set, report and history entry (ARGS: the command's own options)",
    epilog=FLEET_EPILOG,
    context_settings={"ignore_unknown_options": True, "allow_interspersed_args": False},
)
@click.option(
    "--controllers",
    "names",
    metavar="A,B,...",
    default=None,
    help=f"the controllers, by profile name ({DEFAULT!r}: the working folder's own "
    "configuration); default: every one, the working folder's own when it is configured",
)
@click.option(
    "--parallel",
    type=click.IntRange(min=1),
    default=DEFAULT_PARALLEL,
    show_default=True,
    help="controllers worked on at once",
)
@click.argument("command", type=click.Choice(COMMANDS))
@click.argument("args", nargs=-1, type=click.UNPROCESSED)
@with_context
def fleet(
    ctx: Context, names: str | None, parallel: int, command: str, args: tuple[str, ...]
) -> ExitCode:
    chosen = _chosen(ctx, names)
    given = [arg for arg in args if arg.split("=", 1)[0] in OWN_OUTPUT]
    if given:
        raise UsageError(
            f"fleet {command}: {given[0]} is not for a fleet; the combined results.json and "
            "results.csv are in its run folder"
        )
    launch = click.get_current_context().find_object(Launch)
    assert launch is not None, "the airtrace group sets the launch"
    started = now_iso()
    children = [Child(name, _child_argv(ctx, launch, name, command, args)) for name in chosen]
    env = {k: v for k, v in os.environ.items() if k != CONTROLLER_ENV}
    width = max(len(name) for name in chosen)
    one_at_a_time = threading.Lock()  # the children's lines come from a thread each

    def show(controller: str, line: str, is_error: bool) -> None:
        stream = sys.stderr if is_error else sys.stdout
        with one_at_a_time:
            stream.write(f"{controller:<{width}} | {for_terminal(line)}\n")
            stream.flush()

    fleet_run = FleetRun(children, parallel, show, env)
    fleet_run.run()
    runs = [_controller_run(ctx, child) for child in children]
    say = ctx.console.print
    say(f"\nfleet {command}: {len(chosen)} controller(s)", markup=False, highlight=False)
    for done in runs:
        say(_outcome(done), markup=False, highlight=False)
    if any(done.run is not None for done in runs):
        _combine(ctx, command, chosen, runs, started, fleet_run.signal is not None)
    else:
        say("no controller's command left a run: no combined run", markup=False)
    if fleet_run.signal is not None:
        return cast(ExitCode, 128 + fleet_run.signal)
    return _worst([done.exit_code for done in runs])


def _combine(
    ctx: Context,
    command: str,
    chosen: list[str],
    runs: list[fleet_results.ControllerRun],
    started: str,
    interrupted: bool,
) -> None:
    """The combined run folder: its results files, a flash check's report and summary, and its
    history entry."""
    folder = fleet_results.new_run_folder(ctx.workdir / "data")
    records = fleet_results.combined_records(folder, runs)
    run = RunInfo(
        folder=str(folder),
        controller=", ".join(chosen),
        command=f"{FLEET_COMMAND}{command}",
        started=started,
        finished=now_iso(),
        selection="; ".join(_selection(done) for done in runs),
        stopped=INTERRUPTED if interrupted else "",
    )
    write_results(folder, run, records)
    if command == "flash-check":
        rows = fleet_results.combined_rows(folder, records, load_analysis)
        _flash_summary(ctx, folder, run, rows, runs)
        history_cmd.record(ctx, str(folder), run, rows)
    else:
        print_totals(ctx, records)
        history_cmd.record(ctx, str(folder), run, map(asdict, records))
    ctx.console.print(f"combined results: {folder / 'results.json'}", markup=False, highlight=False)


def _chosen(ctx: Context, names: str | None) -> list[str]:
    """The controllers named with --controllers (each once, in the order given), or every
    controller of the working folder (see fleet_names)."""
    workdir = ctx.workdir
    if names is None:
        chosen, left_out = fleet_names(workdir)
        if left_out:
            ctx.console.print(
                f"left out: {', '.join(left_out)} (a profile names the same controller)",
                markup=False,
                highlight=False,
            )
        if not chosen:
            raise UserError(
                f"no controller configured in {workdir}: 'airtrace config set ...' for its "
                "own, 'airtrace --controller NAME config set ...' for a profile"
            )
        return chosen
    chosen = list(dict.fromkeys(name.strip() for name in names.split(",") if name.strip()))
    if not chosen:
        raise UsageError("--controllers names no controller")
    for name in chosen:
        if name != DEFAULT:
            check_name(name)
    unknown = [name for name in chosen if not profile_folder(workdir, name).is_dir()]
    if unknown:
        known = ", ".join(controller_names(workdir)) or "none yet"
        raise UserError(f"no controller profile {', '.join(unknown)} (controllers: {known})")
    return chosen


def _child_argv(
    ctx: Context, launch: Launch, name: str, command: str, args: tuple[str, ...]
) -> list[str]:
    """The controller's own command: this airtrace, its working folder and options."""
    argv = [sys.executable, "-m", "airtrace.cli", "--workdir", str(ctx.workdir)]
    if name != DEFAULT:
        argv += ["--controller", name]
    if launch.host_keys != HOST_KEYS_DEFAULT:
        argv += ["--host-keys", launch.host_keys]
    if launch.ssh_config:
        argv += ["--ssh-config", launch.ssh_config]
    argv += ["--verbose"] if launch.verbose else []
    argv += ["--debug"] if launch.debug else []
    return [*argv, command, *args]


def _controller_run(ctx: Context, child: Child) -> fleet_results.ControllerRun:
    exit_code = -1 if child.exit_code is None else child.exit_code
    data_root = profile_folder(ctx.workdir, child.controller) / "data"
    folder = None
    if child.run_folder:
        folder = fleet_results.run_folder_of(child.run_folder, data_root)
    done = fleet_results.read_controller_run(child.controller, exit_code, folder)
    if child.exit_code is None:
        done.problem = "not started: the fleet was stopped"
    elif not done.records and not done.problem:
        done.problem = child.last_error or f"ended with exit code {exit_code}"
    return done


def _selection(done: fleet_results.ControllerRun) -> str:
    if done.run is not None:
        return f"{done.controller}: {done.run.selection}"
    return f"{done.controller}: did not run ({done.problem})"


def _outcome(done: fleet_results.ControllerRun) -> str:
    if done.run is None:
        return f"  {done.controller}: no run ({for_terminal(done.problem)})"
    return (
        f"  {done.controller}: {len(done.records)} APs, exit code {done.exit_code}, "
        f"run folder {done.folder}"
    )


def _flash_summary(
    ctx: Context,
    folder: Path,
    run: RunInfo,
    rows: list[dict[str, object]],
    runs: list[fleet_results.ControllerRun],
) -> None:
    groups = [str(row["group"]) for row in rows]
    ctx.console.print(summary_table(groups))
    unchecked = not_checked_table(rows)
    if unchecked is not None:
        ctx.console.print(unchecked)
    ctx.console.print(f"{summary_line(groups)}.", markup=False, highlight=False)
    # Each controller's lists stay in its own run folder (--from-list polls one controller), so
    # their commands name its profile.
    lists: dict[str, list[str]] = {}
    controllers: dict[str, str] = {}
    for controller, by_group in fleet_results.controller_lists(folder, runs).items():
        for group, path in by_group.items():
            where = os.path.normpath(folder / path)
            lists.setdefault(group, []).append(where)
            controllers[where] = "" if controller == DEFAULT else controller
    for line in group_lists_lines(lists, controllers=controllers):
        ctx.console.print(line, markup=False, highlight=False, soft_wrap=True)
    page = {**asdict(run), "commands": [], "group_lists": {}, "report": ""}
    html = write_html_report(str(folder), page, rows, "")
    ctx.console.print(f"HTML report: {html}", markup=False, highlight=False)


def _worst(codes: list[int]) -> ExitCode:
    """The worst of the controllers' exit codes; a signal's code is worse than any other."""
    signals = [code for code in codes if code > int(ExitCode.APS_NOT_ALL_SUCCEEDED)]
    if signals:
        return cast(ExitCode, max(signals))
    ranked = [SEVERITY.index(ExitCode(code)) for code in codes if code in SEVERITY]
    return SEVERITY[max(ranked, default=0)]
