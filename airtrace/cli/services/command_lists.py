"""airtrace.cli.services.command_lists: command files and the flash check's own command list."""

from __future__ import annotations

from pathlib import Path

from airtrace.errors import UserError

# The AP outputs that the flash analysis reads: the running, primary and backup images and the
# model signature; the boot partition; the image integrity; the free space of the second
# partition; the syslog listing that shows whether the cnss daemon wrote its log.
FLASH_CHECK_COMMANDS = [
    "show version",
    "show boot",
    "show image integrity",
    "show filesystems",
    "show flash syslogs",
]


def read_command_file(path: str | Path) -> list[str]:
    """The commands of a file, one per line; blank lines and lines starting with # are skipped.

    A file without a command is an error: running nothing on every AP is never what was meant.
    """
    try:
        data = Path(path).read_bytes()
    except OSError as error:
        raise UserError(f"cannot read command file {path}: {error.strerror or error}") from None
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        line = data.count(b"\n", 0, error.start) + 1
        raise UserError(f"{path} line {line} is not UTF-8 text") from None
    commands = [line.strip() for line in text.splitlines()]
    commands = [c for c in commands if c and not c.startswith("#")]
    if not commands:
        raise UserError(f"no commands in {path}")
    return commands
