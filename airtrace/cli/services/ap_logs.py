"""airtrace.cli.services.ap_logs: an AP log read as the engine writes it: run records of command
blocks.

Every poll of an AP appends one run record to its log: the run header line ("<run timestamp=...
hostname='...' ... Ip='...' ...>"), then per command an empty line, "<cmd string='C'>", the
command again on a line of its own after a tab, and the device's output. A poll that ended inside
a command leaves that command's header without output. The host reads the logs this way to tell
which commands of a poll gave output and whether the device rejected one; the flash analysis
itself stays BootAudit's.
"""

from __future__ import annotations

import re
from dataclasses import dataclass, field

_RUN_HEADER = re.compile(r"<run timestamp='(?P<timestamp>[^']*)'")
_ATTRIBUTE = re.compile(r"(\w+)='([^']*)'")
_COMMAND_HEADER = re.compile(r"<cmd string='(?P<command>.*)'>$")
_WAIT_ECHO = "\t[SLEEP] "

# What a device prints at the start of a line when it refuses a command.
_REJECTION = re.compile(
    r"^%\s?(Invalid input|Incomplete command|Ambiguous command|Unknown command|Error)"
)


@dataclass
class CommandBlock:
    command: str
    lines: list[str] | None = None  # the output lines; None when the poll ended before any

    @property
    def has_output(self) -> bool:
        """True when the device answered with something other than blanks."""
        return self.lines is not None and any(line.strip() for line in self.lines)

    def rejection(self) -> str:
        """The device's line refusing the command, or "" when it did not refuse it."""
        return next((line.strip() for line in self.lines or () if _REJECTION.match(line)), "")


@dataclass
class RunRecord:
    header: dict[str, str]  # the run header's attributes: timestamp, device, hostname, ...
    blocks: list[CommandBlock] = field(default_factory=list)

    @property
    def identity(self) -> tuple[str, str]:
        return self.header.get("hostname", ""), self.header.get("Ip", "")

    def rejections(self) -> list[tuple[str, str]]:
        """(command, the device's refusing line) for every command the device refused."""
        return [(b.command, text) for b in self.blocks if (text := b.rejection())]


def parse_log(text: str) -> list[RunRecord]:
    """The run records of a log's text, in order; text before the first run header is ignored."""
    records: list[RunRecord] = []
    lines = text.splitlines()
    block: CommandBlock | None = None
    at = 0
    while at < len(lines):
        line = lines[at]
        if _RUN_HEADER.match(line):
            _close(block)
            block = None
            records.append(RunRecord(dict(_ATTRIBUTE.findall(line))))
        elif records and (header := _block_header(lines, at)):
            _close(block)
            block = CommandBlock(header)
            records[-1].blocks.append(block)
            at += 1  # the echoed command
        elif block is not None:
            if block.lines is None:
                block.lines = []
            block.lines.append(line)
        at += 1
    _close(block)
    return records


def _block_header(lines: list[str], at: int) -> str:
    """The command of a block starting at line `at`: after an empty line, "<cmd string='C'>",
    then the tab-indented echo of C (or of a wait)."""
    match = _COMMAND_HEADER.match(lines[at])
    if not match or at == 0 or lines[at - 1] or at + 1 >= len(lines):
        return ""
    echo = lines[at + 1]
    command = match["command"]
    return command if echo == "\t" + command or echo.startswith(_WAIT_ECHO) else ""


def _close(block: CommandBlock | None) -> None:
    # The empty line that opens the next block belongs to it, not to this block's output.
    if block is not None and block.lines:
        if block.lines[-1] == "":
            block.lines.pop()


def read_log(path: str) -> list[RunRecord]:
    """The run records of the log file at `path`, read as the analysis reads it: UTF-8, bytes
    that do not decode dropped."""
    with open(path, encoding="utf-8", errors="ignore") as log:
        return parse_log(log.read())


def last_record_of(records: list[RunRecord], name: str, address: str) -> RunRecord | None:
    """The last run record of the AP with this name and address (another AP whose name gives the
    same file name appends to the same log)."""
    return next((r for r in reversed(records) if r.identity == (name, address)), None)


def normalised(command: str) -> str:
    """A command as the device reads it: case and runs of blanks do not matter."""
    return " ".join(command.split()).lower()
