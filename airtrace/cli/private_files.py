"""airtrace.cli.private_files: writing a file that only its owner may read, in one step.

The new content goes to a temporary file in the same folder, created readable and writable by
its owner only before anything is written, which then replaces the file at once: a reader sees
the old file or the new one, never a half-written one, and the content is never readable by
others, not even for a moment.
"""

from __future__ import annotations

import contextlib
import os
import tempfile
from pathlib import Path


def replace_private(path: Path, data: bytes) -> None:
    """Replace `path` by `data` (mode 0600 on POSIX); its folder must exist."""
    path = Path(path)
    descriptor, temporary = tempfile.mkstemp(prefix=f".{path.name}.", dir=path.parent)
    try:
        with os.fdopen(descriptor, "wb") as file:  # mkstemp creates the file 0600
            file.write(data)
        os.replace(temporary, path)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(temporary)
        raise
