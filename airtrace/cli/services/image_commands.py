"""airtrace.cli.services.image_commands: the commands of an image download, as the engine builds
them from the [FTP] settings: the image file they copy, and how they are shown to people.

The engine builds "ip sftp username U", "ip sftp password P" and "copy sftp://A/PATH flash:FILE"
(or the one "copy tftp://A/PATH flash:FILE"); it logs the password command with the password
replaced by a fixed mask, and so does everything that shows these commands here.
"""

from __future__ import annotations

from collections.abc import Sequence

# The engine's mask of a password in a logged command: fixed, so it tells nothing of the length.
PASSWORD_MASK = "********"
_PASSWORD_COMMAND = "ip sftp password "
_COPY_TARGET = " flash:"


def image_file_name(commands: Sequence[str]) -> str:
    """The name the copy gives the image in flash (the last part of [FTP] ftp_path)."""
    copy = commands[-1] if commands else ""
    _, found, name = copy.rpartition(_COPY_TARGET)
    return name if found else ""


def shown_command(command: str) -> str:
    """`command` as a person may see it: the password of the password command masked."""
    if command.startswith(_PASSWORD_COMMAND):
        return _PASSWORD_COMMAND + PASSWORD_MASK
    return command
