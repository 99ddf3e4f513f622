"""airtrace.cli.commands.image_download_cmd: `airtrace image-download`: the image file set in
[FTP] copied to the APs, but only to those that run its image family.

The image's family comes from its file name (or --image-family); each AP's from its own "show
version": in a recent run's log, else read by a short first pass that sends only that command
(its logs and results in the run folder's family_check/). An AP of another family, or whose
family could not be read, is never sent the copy: it is `not_polled` with the reason. `--dry-run`
shows the APs and the commands and contacts no AP; otherwise a terminal is asked to confirm
(`--yes` skips the question, and without a terminal is required).
"""

from __future__ import annotations

import os
import sys
from datetime import timedelta
from typing import Any

import click

from airtrace.errors import UsageError, UserError

from ..host.context import Context
from ..services.ap_choice import choose_aps
from ..services.image_commands import image_file_name, shown_command
from ..services.image_family import copy_refusal, family_name, family_of_image_file
from ..services.known_families import (
    FIRST_PASS_FOLDER,
    SHOW_VERSION,
    KnownFamily,
    family_in_log,
    parse_age,
    recent_families,
)
from ..services.results import NOT_POLLED, OK, ApRecord, RunInfo, now_iso, write_results
from ..services.run_controls import RunControls
from ..services.safe_text import for_terminal
from .exit_codes import ExitCode
from .launch import with_context
from .options import by_tag_or_model, naming, run_controls, without_inventory
from .poll_cmd import DEVICE_HELP, POLLING_EPILOG, _finish_poll, _say_left_out
from .poll_run import run_poll

IMAGE_DOWNLOAD_MODE = "AP Image Download"
FAMILY_CHECK_MODE = "AP Image Family Check"
DEFAULT_MAX_AGE = "24h"
NO_TERMINAL = (
    "image-download asks before it copies, and there is no terminal to ask: give --yes to "
    "copy without asking, or --dry-run to see what it would do"
)


def _family_option(text: str) -> str:
    family = family_name(text)
    if family is None:
        raise ValueError(f"{text!r} is no AP image family, such as ap1g6a")
    return family


@click.command(
    "image-download",
    help="copy the image set in [FTP] to the APs that run its image family",
    epilog=POLLING_EPILOG,
)
@click.option("--device", default="AP", metavar="DEVICE", help=DEVICE_HELP)
@click.option(
    "--dry-run",
    is_flag=True,
    help="show the APs, their image families and the commands (password masked); contact no AP",
)
@click.option("--yes", is_flag=True, help="copy without asking (required without a terminal)")
@click.option(
    "--max-age",
    type=parse_age,
    default=DEFAULT_MAX_AGE,
    show_default=True,
    metavar="AGE",
    help="use an AP's show version from a run no older than this (30m, 2h, 7d; 0: never) "
    "instead of asking the AP first",
)
@click.option(
    "--image-family",
    type=_family_option,
    metavar="FAMILY",
    help="the image's family (such as ap1g6a) when its file name does not begin with it",
)
@by_tag_or_model
@without_inventory
@run_controls
@with_context
def image_download(
    ctx: Context,
    device: str,
    dry_run: bool,
    yes: bool,
    max_age: timedelta,
    image_family: str | None,
    site_tag: str | None,
    model_group: str | None,
    retry: str | None,
    from_list: str | None,
    ap: tuple[str, ...],
    controls: RunControls,
) -> ExitCode:
    if not (dry_run or yes or (sys.stdin is not None and sys.stdin.isatty())):
        raise UsageError(NO_TERMINAL)  # before any session
    started = now_iso()
    chosen = choose_aps(
        ctx.module,
        lambda: ctx.engine,
        naming(site_tag, model_group, retry, from_list, ap),
        False,
        left_out=lambda row: _say_left_out(ctx, row),
    )
    rows, selection = chosen.rows, chosen.selection
    commands = [str(command) for command in ctx.engine._build_image_download_cmd()]
    file_name = image_file_name(commands)
    family = _image_family(file_name, image_family)
    ctx.console.print(
        f"image {file_name} (image family {family}) for {selection}", markup=False, highlight=False
    )
    known = _recent(ctx, rows, max_age)
    if dry_run:
        _show_dry_run(ctx, rows, family, known, commands)
        return ExitCode.SUCCEEDED
    unknown: dict[int, tuple[str, str]] = {}
    lacking = [position for position in range(len(rows)) if position not in known]
    if lacking:
        first = _first_pass(ctx, rows, lacking, device, controls, selection, started)
        if first is None:
            return ExitCode.APS_NOT_ALL_SUCCEEDED
        read, unknown = first
        known.update(read)
    set_aside = _set_aside(ctx, rows, family, known, unknown)
    copy_rows = [row for position, row in enumerate(rows) if position not in set_aside]
    if not copy_rows:
        run = _run_info(ctx, selection, started)
        write_results(run.folder, run, list(set_aside.values()))
        ctx.console.print(f"no AP runs image family {family}: nothing was copied", markup=False)
        ctx.console.print(f"results: {os.path.join(run.folder, 'results.json')}", markup=False)
        return ExitCode.APS_NOT_ALL_SUCCEEDED
    if not yes:
        _confirm(f"Copy {file_name} (image family {family}) to {len(copy_rows)} APs?")
    polled = run_poll(
        ctx, copy_rows, selection, device, commands, IMAGE_DOWNLOAD_MODE, controls, set_aside
    )
    if set_aside:
        ctx.console.print(
            f"{len(set_aside)} of {len(rows)} APs not sent the image (reasons above and in "
            "results.json)",
            markup=False,
            highlight=False,
        )
    return _finish_poll(ctx, polled)


def _confirm(question: str) -> None:
    """Ask the terminal; anything but a yes (Ctrl-C and the end of input included) ends the
    command with nothing copied."""
    try:
        confirmed = click.confirm(for_terminal(question), default=False, err=True)
    except click.Abort:
        confirmed = False
    if not confirmed:
        raise UserError("not confirmed: nothing was copied")


def _image_family(file_name: str, given: str | None) -> str:
    """The image's family: from its file name, or as --image-family names it."""
    if not file_name:
        raise UserError("[FTP] ftp_path names no image file (airtrace config set FTP ftp_path)")
    from_name = family_of_image_file(file_name)
    if given is not None:
        if from_name is not None and from_name != given:
            raise UsageError(
                f"--image-family {given}, but the image file {file_name} is of image family "
                f"{from_name}"
            )
        return given
    if from_name is None:
        raise UsageError(
            f"the image file name {file_name} does not begin with an image family (such as "
            "ap1g6a-...): name the image's family with --image-family"
        )
    return from_name


def _recent(ctx: Context, rows: list[Any], max_age: timedelta) -> dict[int, KnownFamily]:
    """The families that recent runs' logs tell, by position in `rows`."""
    keys = [(str(row.name), str(row.ip)) for row in rows]
    module = ctx.module
    found = recent_families(
        module.DATA_ROOT, keys, lambda name: f"_{module._safe_filename(name)}.log", max_age
    )
    return {position: found[key] for position, key in enumerate(keys) if key in found}


def _first_pass(
    ctx: Context,
    rows: list[Any],
    lacking: list[int],
    device: str,
    controls: RunControls,
    selection: str,
    started: str,
) -> tuple[dict[int, KnownFamily], dict[int, tuple[str, str]]] | None:
    """Ask the APs at `lacking` for their show version, into the run folder's family_check/:
    (the families read, why the others could not be read and the engine's text). A signal or a
    run control that stops it ends the command, nothing copied (None)."""
    engine = ctx.engine
    run_folder = str(engine.data_dir)
    folder = os.path.join(run_folder, FIRST_PASS_FOLDER)
    os.makedirs(folder, exist_ok=True)
    ctx.console.print(
        f"first pass: the image family of {len(lacking)} APs, from their show version",
        markup=False,
        highlight=False,
    )
    engine.data_dir = folder
    try:
        polled = run_poll(
            ctx,
            [rows[position] for position in lacking],
            f"first pass of {selection}",
            device,
            [SHOW_VERSION],
            FAMILY_CHECK_MODE,
            controls,
        )
    finally:
        engine.data_dir = run_folder
    if polled.run.stopped:  # a signal (which leaves below) or a failure limit
        reason = polled.run.stopped
        run = _run_info(ctx, selection, started, stopped=reason)
        written = write_results(run_folder, run, [_record(row, reason) for row in rows])
        ctx.console.print(f"nothing was copied; results: {written}", markup=False, highlight=False)
        polled.leave_if_interrupted(ctx)
        return None
    read: dict[int, KnownFamily] = {}
    unknown: dict[int, tuple[str, str]] = {}
    for position, record in zip(lacking, polled.records, strict=True):
        if record.status != OK:
            unknown[position] = (record.reason or record.status, record.detail)
            continue
        path = os.path.join(folder, record.log)
        known = family_in_log(path, (record.name, record.address)) if record.log else None
        if known is None:
            unknown[position] = ("no image family in its show version", "")
        else:
            read[position] = known
    return read, unknown


def _set_aside(
    ctx: Context,
    rows: list[Any],
    family: str,
    known: dict[int, KnownFamily],
    unknown: dict[int, tuple[str, str]],
) -> dict[int, ApRecord]:
    """The records of the APs that must not be sent the copy, by position; each is told."""
    run_folder = str(ctx.engine.data_dir)
    set_aside = {}
    for position, row in enumerate(rows):
        found = known.get(position)
        why, detail = unknown.get(position, ("", ""))
        reason = copy_refusal(family, found.family if found else None, why)
        if not reason:
            continue
        record = _record(row, reason, found.source if found else detail)
        if found is not None and found.log.startswith(run_folder + os.sep):
            record.log = os.path.relpath(found.log, run_folder)
        set_aside[position] = record
        ctx.console.print(
            f"not sent the image: {record.name} ({record.address}): {reason}",
            markup=False,
            highlight=False,
            style="yellow",
        )
    return set_aside


def _record(row: Any, reason: str, detail: str = "") -> ApRecord:
    return ApRecord(
        name=str(row.name),
        address=str(row.ip),
        model=str(row.model),
        site_tag=str(getattr(row, "site_tag", "") or ""),
        status=NOT_POLLED,
        reason=reason,
        detail=detail,
    )


def _run_info(ctx: Context, selection: str, started: str, stopped: str = "") -> RunInfo:
    engine = ctx.engine
    return RunInfo(
        folder=str(engine.data_dir),
        controller=engine.ini.get("WLC", "wlc_ip"),
        command=ctx.command_line,
        started=started,
        finished=now_iso(),
        selection=selection,
        stopped=stopped,
    )


def _show_dry_run(
    ctx: Context,
    rows: list[Any],
    family: str,
    known: dict[int, KnownFamily],
    commands: list[str],
) -> None:
    """What a run would do, AP by AP, and the commands it would send; nothing is sent."""
    say = ctx.console.print
    for position, row in enumerate(rows):
        found = known.get(position)
        if found is None:
            plan = f"family not known yet: a first pass reads its show version, copy if {family}"
        else:
            refusal = copy_refusal(family, found.family)
            plan = f"not sent the image: {refusal}" if refusal else f"copy (runs {found.family})"
        say(f"  {row.name} ({row.ip}) {row.model}: {plan}", markup=False, highlight=False)
    say("commands sent to each AP that gets the copy:", markup=False, highlight=False)
    for command in commands:
        say(f"  {shown_command(command)}", markup=False, highlight=False)
    say("dry run: no AP was contacted, nothing was copied", markup=False, highlight=False)
