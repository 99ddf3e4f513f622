"""airtrace.cli.selection: choosing the APs to work on, so that a slip never picks the wrong ones.

The engine reads a model-group label by the four-digit model numbers in it and takes a label
without any for "all APs"; a typo such as "C91xx" would then select every AP, which an image
download would go on to touch. The command line accepts only labels that name a model number,
or "All AP Models" itself. An inventory or a selection that comes out empty ends the command
before any list file is replaced.
"""

from __future__ import annotations

import argparse
import re
from pathlib import Path

from .errors import UserError

ALL_MODELS = "All AP Models"
MODEL_NUMBER = re.compile(r"\d{4}")  # the engine's rule for the numbers in a label
INVENTORY_FILE = "ap_ip_list_all.txt"  # the engine's current AP list, in confd/


def model_group_label(text: str) -> str:
    """An argparse type: a label that names a four-digit model number, or "All AP Models"."""
    if text == ALL_MODELS or MODEL_NUMBER.search(text):
        return text
    raise argparse.ArgumentTypeError(
        f'{text!r} names no four-digit model number; give one such as "9130/9136", '
        f'or "{ALL_MODELS}" for every AP'
    )


def fetch_inventory(engine, confd: Path, narrowed: bool) -> list:
    """The controller's AP list, as the engine fetches it; an empty list is an error.

    The engine replaces confd/ap_ip_list_all.txt even with an empty list; the file it held
    before is put back then, so an empty controller costs no one their current list.
    """
    path = Path(confd) / INVENTORY_FILE
    before = path.read_bytes() if path.is_file() else None
    rows = engine.fetch_full_ap_list()
    if rows:
        return rows
    if before is None:
        path.unlink(missing_ok=True)
    else:
        path.write_bytes(before)
    which = "APs of the flash check's models" if narrowed else "APs"
    raise UserError(f"the controller lists no {which}; no list file was changed")


def require_selection(rows: list, summary: str) -> tuple[list, str]:
    """(rows, summary) unchanged when rows were chosen; an error before any list is written."""
    if not rows:
        raise UserError(f"no AP selected ({summary}); no list file was changed")
    return rows, summary
