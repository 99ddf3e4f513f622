"""airtrace.cli.atomic_files: replacing a file in one step.

The new content goes to a temporary file in the same folder, created with its final permissions
before anything is written, which then replaces the file at once: a reader sees the old file or
the new one, never a half-written one. A private file (settings, pinned host keys) is never
readable by others, not even for a moment.
"""

from __future__ import annotations

import contextlib
import os
import secrets
from pathlib import Path

# The permissions asked for when a file is created; the umask then takes its share, as it does
# for every other file the run writes.
SHARED = 0o666
PRIVATE = 0o600


def replace_file(path: str | os.PathLike, data: bytes, mode: int = SHARED) -> Path:
    """Replace `path` by `data`, created with `mode`; its folder must exist. Returns the path."""
    path = Path(path)
    temporary = path.with_name(f".{path.name}.{os.getpid()}.{secrets.token_hex(4)}.tmp")
    handle = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)
    try:
        with os.fdopen(handle, "wb") as file:
            file.write(data)
        os.replace(temporary, path)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(temporary)
        raise
    return path


def replace_private(path: str | os.PathLike, data: bytes) -> Path:
    """Replace `path` by `data`, readable and writable by its owner only (0600 on POSIX)."""
    return replace_file(path, data, PRIVATE)


class SymlinkRefused(OSError):
    """A file to append to is a symbolic link: whoever planted it chose where the text goes."""


def append_file(path: str | os.PathLike, data: bytes, mode: int = SHARED) -> None:
    """Append `data` to `path`, created with `mode` when missing; a symbolic link in its place is
    refused, never followed."""
    flags = os.O_WRONLY | os.O_APPEND | os.O_CREAT | getattr(os, "O_NOFOLLOW", 0)
    try:
        handle = os.open(path, flags, mode)
    except OSError as error:
        if os.path.islink(path):
            raise SymlinkRefused(
                error.errno, "refusing to append through a symbolic link", str(path)
            ) from None
        raise
    with os.fdopen(handle, "ab") as file:
        file.write(data)
