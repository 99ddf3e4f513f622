"""airtrace.workspace.workdir: the working folder that holds confd/ and data/.

It is the folder given with --workdir; without one, the folder that `airtrace lab` names for the
commands it runs (in AIRTRACE_WORKDIR), else the current folder. A folder that does not exist is
an error: a mistyped path must not quietly become a new, empty workspace.
"""

from __future__ import annotations

import os
from pathlib import Path

from ..errors import UserError

WORKDIR_ENV = "AIRTRACE_WORKDIR"


def chosen_workdir(given: Path | None) -> Path | None:
    """The folder given on the command line or by `airtrace lab`; None when neither named one."""
    if given is not None:
        return given
    named = os.environ.get(WORKDIR_ENV)
    return Path(named) if named else None


def resolve_workdir(given: Path | None) -> Path:
    """The working folder to use; raises UserError when it does not exist."""
    folder = chosen_workdir(given) or Path.cwd()
    if not folder.is_dir():
        raise UserError(f"no such working folder: {folder}")
    return folder
