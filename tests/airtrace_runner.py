"""The `airtrace` command line run as a user runs it, from this checkout whatever the current
folder (an installed copy of the package never stands in for the code under test)."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

CHECKOUT = Path(__file__).resolve().parents[1]


def airtrace_argv(workdir, *args) -> list[str]:
    return [sys.executable, "-m", "airtrace.cli", "--workdir", str(workdir), *map(str, args)]


def airtrace_env() -> dict[str, str]:
    search = [
        str(Path(p).resolve()) for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p
    ]
    return {**os.environ, "PYTHONPATH": os.pathsep.join([str(CHECKOUT), *search])}


def airtrace(workdir, *args, stdin=None, timeout=300) -> subprocess.CompletedProcess:
    return subprocess.run(
        airtrace_argv(workdir, *args),
        input=stdin,
        capture_output=True,
        text=True,
        timeout=timeout,
        env=airtrace_env(),
    )
