"""airtrace.cli.services.evidence: whether an AP log holds what the flash analysis needs to judge
the AP.

The analysis reads five command outputs of each log and reads an absent one as "nothing wrong"
(no integrity output: integrity not failed). So a log that lacks one of them, or in which the
device refused one, must not reach the analysis: its AP is "not checked", with what is missing.
"""

from __future__ import annotations

from collections.abc import Iterable

from .ap_logs import RunRecord, normalised
from .command_lists import FLASH_CHECK_COMMANDS

REQUIRED_COMMANDS = tuple(FLASH_CHECK_COMMANDS)

COMMAND_REJECTED = "command rejected"
NO_RUN_RECORD = "no run record in its log"
NO_LOG = "no log"
SHARED_LOG = "its log holds the polls of several APs"


def missing_commands(commands: Iterable[str]) -> list[str]:
    """The commands of the analysis that a command list does not run."""
    given = {normalised(command) for command in commands}
    return [command for command in REQUIRED_COMMANDS if command not in given]


def rejection_detail(rejections: list[tuple[str, str]]) -> str:
    """The commands a device refused and its line for each: `show boot: % Invalid input ...`."""
    return "; ".join(f"{command}: {line}" for command, line in rejections)


def missing_evidence(record: RunRecord | None) -> str:
    """Why the analysis cannot judge the AP from this run record; "" when it can."""
    if record is None:
        return NO_RUN_RECORD
    if record.rejections():
        return COMMAND_REJECTED
    answered = {normalised(b.command) for b in record.blocks if b.has_output}
    lacking = [command for command in REQUIRED_COMMANDS if command not in answered]
    return f"no output of {', '.join(lacking)}" if lacking else ""
