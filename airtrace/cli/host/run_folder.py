"""airtrace.cli.host.run_folder: a run folder only where a command did some work.

The engine makes its run folder (data/YYYY/MM/DD/RUNn) as it is built, before the command knows
whether it will poll. A command that only reads (`inventory`, `select --list-tags`), and one that
fails or is interrupted before its poll, leaves no folder behind: its run folder goes when it
holds nothing but the engine's copies of the AP lists (the current lists stay in confd/), and so
do the date folders that this leaves empty. A folder holding anything else (an AP log, results,
a controller's output, a file of someone else's) stays as it is.
"""

from __future__ import annotations

import contextlib
import os
from collections.abc import Iterator
from pathlib import Path

from .context import Context

# What the engine writes into a run folder before any poll: its copies of the AP lists.
ENGINE_LISTS = frozenset({"ap_ip_list_all.txt", "ap_ip_list.txt", "aplist_tag.txt"})
DATE_LEVELS = 3  # DD, MM and YYYY above the run folder


def drop_if_unused(folder: Path) -> bool:
    """Remove `folder` when it holds only the engine's AP lists, then the date folders it leaves
    empty; whether it went."""
    try:
        entries = list(os.scandir(folder))
    except OSError:
        return False
    if any(e.name not in ENGINE_LISTS or not e.is_file(follow_symlinks=False) for e in entries):
        return False
    try:
        for entry in entries:
            os.unlink(entry.path)
        os.rmdir(folder)
    except OSError:  # something came in meanwhile: it stays
        return False
    for parent in list(folder.parents)[:DATE_LEVELS]:
        try:
            os.rmdir(parent)
        except OSError:  # not empty: another run's
            break
    return True


@contextlib.contextmanager
def kept_only_if_used(ctx: Context) -> Iterator[None]:
    """Around a command: its unused run folder goes when the command only reads or fails."""
    try:
        yield
    except BaseException:
        _drop(ctx)
        raise
    if ctx.reads_only:
        _drop(ctx)


def _drop(ctx: Context) -> None:
    folder = ctx.run_folder()
    if folder is not None:
        drop_if_unused(folder)
