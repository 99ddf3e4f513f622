"""airtrace.cli.commands.exit_codes: what the exit code of a command tells a script, in one
table."""

from __future__ import annotations

import textwrap
from enum import IntEnum


class ExitCode(IntEnum):
    """What every command returns; `airtrace.cli:main` hands it to the shell."""

    SUCCEEDED = 0
    EXPECTED_FAILURE = 1
    USAGE_ERROR = 2
    APS_NOT_ALL_SUCCEEDED = 3
    HUNG_UP = 129
    INTERRUPTED = 130
    TERMINATED = 143


TABLE = (
    (ExitCode.SUCCEEDED, "done; for a command that polls: every AP succeeded"),
    (
        ExitCode.EXPECTED_FAILURE,
        "an expected failure, told in one line (a missing setting, an unreachable controller, "
        "a list or name that gives no AP, a folder without logs)",
    ),
    (
        ExitCode.USAGE_ERROR,
        "a usage error (an unknown option, a missing argument, a flash-check command list "
        "without the analysis's commands) or an unexpected error",
    ),
    (
        ExitCode.APS_NOT_ALL_SUCCEEDED,
        "the run finished, but some APs failed (a refused command included), were not polled or "
        "were not checked, or it stopped at --max-failures or at failing logins; `wlc run`: the "
        "controller refused a command",
    ),
    (
        ExitCode.HUNG_UP,
        "hung up (SIGHUP: the terminal or the SSH session it ran in closed); as 130",
    ),
    (ExitCode.INTERRUPTED, "interrupted (Ctrl-C); the results files hold what had finished"),
    (ExitCode.TERMINATED, "terminated (SIGTERM); as 130"),
)


def help_text(width: int = 78) -> str:
    lines = ["exit codes:"]
    for code, meaning in TABLE:
        wrapped = textwrap.wrap(meaning, width - 7)
        lines.append(f"  {code:>3}  {wrapped[0]}")
        lines.extend(f"       {more}" for more in wrapped[1:])
    return "\n".join(lines)
