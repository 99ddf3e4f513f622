"""airtrace.cli.services.selection: choosing the APs to work on, so that a slip never picks the
wrong ones.

The engine reads a model-group label by the four-digit model numbers in it and takes a label
without any for "all APs"; a typo such as "C91xx" would then select every AP, which an image
download would go on to touch. The command line accepts only labels that name a model number,
or "All AP Models" itself. An inventory or a selection that comes out empty ends the command,
and the list files are left as they were.
"""

from __future__ import annotations

import argparse
import contextlib
import re
from collections.abc import Iterator
from pathlib import Path
from typing import Any

from airtrace.errors import UserError

ALL_MODELS = "All AP Models"
MODEL_NUMBER = re.compile(r"\d{4}")  # the engine's rule for the numbers in a label
# The engine's current AP list and current selection, in confd/.
LIST_FILES = ("ap_ip_list_all.txt", "ap_ip_list.txt")


def model_group_label(text: str) -> str:
    """An argparse type: a label that names a four-digit model number, or "All AP Models"."""
    if text == ALL_MODELS or MODEL_NUMBER.search(text):
        return text
    raise argparse.ArgumentTypeError(
        f'{text!r} names no four-digit model number; give one such as "9130/9136", '
        f'or "{ALL_MODELS}" for every AP'
    )


@contextlib.contextmanager
def lists_kept_on_failure(confd: Path) -> Iterator[None]:
    """Put the current list files back when the block fails (an empty controller, an empty or
    unknown selection): the engine replaces the AP list on every inventory, and a failed
    selection must leave the lists as they were."""
    paths = [Path(confd) / name for name in LIST_FILES]
    before = {path: path.read_bytes() if path.is_file() else None for path in paths}
    try:
        yield
    except Exception:
        for path, data in before.items():
            if data is None:
                path.unlink(missing_ok=True)
            elif not path.is_file() or path.read_bytes() != data:
                path.write_bytes(data)
        raise


def require_inventory(rows: list[Any], narrowed: bool) -> list[Any]:
    """The controller's AP list unchanged when it has APs; an error otherwise."""
    if not rows:
        which = "APs of the flash check's models" if narrowed else "APs"
        raise UserError(f"the controller lists no {which}; no list file was changed")
    return rows


def require_selection(rows: list[Any], summary: str) -> tuple[list[Any], str]:
    """(rows, summary) unchanged when rows were chosen; an error before any list is written."""
    if not rows:
        raise UserError(f"no AP selected ({summary}); no list file was changed")
    return rows, summary
