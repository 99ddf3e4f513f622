"""airtrace.workspace.atomic_files: replacing a file in one step.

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
from typing import IO, Any

from ..errors import UserError

# The permissions asked for when a file is created; the umask then takes its share, as it does
# for every other file the run writes.
SHARED = 0o666
PRIVATE = 0o600


def replace_file(path: str | os.PathLike[str], data: bytes, mode: int = SHARED) -> Path:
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


def replace_private(path: str | os.PathLike[str], data: bytes) -> Path:
    """Replace `path` by `data`, readable and writable by its owner only (0600 on POSIX)."""
    return replace_file(path, data, PRIVATE)


# Appends never go through a symbolic link: one planted under the file's name would have the
# text written wherever it points. (Without O_NOFOLLOW the name is looked at first.)
_APPEND = os.O_WRONLY | os.O_APPEND | os.O_CREAT | getattr(os, "O_NOFOLLOW", 0)


def open_for_append(path: str | os.PathLike[str], binary: bool = False) -> IO[Any]:
    """`path` opened for appending (UTF-8 text, or bytes), created when missing with the usual
    permissions of a new file; a symbolic link there is refused with a UserError naming it."""
    if not hasattr(os, "O_NOFOLLOW") and os.path.islink(path):
        raise link_refused(path)
    try:
        handle = os.open(path, _APPEND | getattr(os, "O_CLOEXEC", 0), SHARED)
    except OSError:
        if os.path.islink(path):
            raise link_refused(path) from None
        raise
    try:
        if binary:
            return os.fdopen(handle, "ab")
        return os.fdopen(handle, "a", encoding="utf-8", errors="replace")
    except BaseException:
        os.close(handle)
        raise


def link_refused(path: str | os.PathLike[str]) -> UserError:
    return UserError(f"{path} is a symbolic link; airtrace does not append through one")
