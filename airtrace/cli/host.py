"""airtrace.cli.host: loading the engine as the packaged desktop host does.

The engine keeps confd/ and data/ beside the executable of a packaged host (sys.frozen,
sys.executable); the command line presents itself that way so that both folders live in the
working folder the user chose. The engine's diagnostic prints (its banner, its DEBUG lines, the
analysis' DEBUG lines) go to the log instead of cluttering the terminal.
"""

from __future__ import annotations

import contextlib
import importlib
import io
import os
import sys
import threading
from datetime import datetime
from pathlib import Path

from .errors import UserError

# Appends never go through a symbolic link: one planted under the log's name would have the
# log's lines written wherever it points. (Without O_NOFOLLOW the name is looked at first.)
_APPEND = os.O_WRONLY | os.O_APPEND | os.O_CREAT | getattr(os, "O_NOFOLLOW", 0)
_NEW_FILE_MODE = 0o666  # as open(..., "a") asks; the umask takes its share


def open_for_append(path: Path):
    """`path` opened for appending UTF-8 text (created when missing), never through a symbolic
    link: a link there is refused with a UserError naming the file."""
    if not hasattr(os, "O_NOFOLLOW") and os.path.islink(path):
        raise _link_refused(path)
    try:
        handle = os.open(path, _APPEND | getattr(os, "O_CLOEXEC", 0), _NEW_FILE_MODE)
    except OSError:
        if os.path.islink(path):
            raise _link_refused(path) from None
        raise
    try:
        return os.fdopen(handle, "a", encoding="utf-8", errors="replace")
    except BaseException:
        os.close(handle)
        raise


def _link_refused(path: Path) -> UserError:
    return UserError(f"{path} is a symbolic link; airtrace does not append through one")


class LogSink:
    """Engine log lines: appended to a log file with a time stamp on every line, and handed to
    `echo` (the terminal, with --verbose).

    The engine calls log_cb from its worker threads at once, so file writes are serialised here.
    A line that arrives while the same thread is echoing (an echo that found its way back into
    the sink) is written to the file only, so the sink can never wait on itself.
    """

    def __init__(self, path: Path, echo=None) -> None:
        self.path = path
        self._echo = echo
        self._lock = threading.Lock()
        self._echoing = threading.local()
        path.parent.mkdir(parents=True, exist_ok=True)
        # Refused before the engine starts, so a command ends at once with that one line rather
        # than with each log line failing wherever it is written.
        if os.path.islink(path):
            raise _link_refused(path)

    def __call__(self, line: str) -> None:
        stamp = datetime.now().isoformat(sep=" ", timespec="milliseconds")
        text = "".join(f"{stamp} {part}\n" for part in (str(line).split("\n") or [""]))
        with self._lock:
            with open_for_append(self.path) as log:
                log.write(text)
        if self._echo is None or getattr(self._echoing, "active", False):
            return
        self._echoing.active = True
        try:
            self._echo(line)
        finally:
            self._echoing.active = False


class _LineWriter(io.TextIOBase):
    """A text stream that hands each complete line to a LogSink."""

    def __init__(self, sink: LogSink) -> None:
        self._sink = sink
        self._pending = ""

    def writable(self) -> bool:
        return True

    def write(self, text: str) -> int:
        self._pending += text
        *lines, self._pending = self._pending.split("\n")
        for line in lines:
            self._sink(line)
        return len(text)


@contextlib.contextmanager
def diagnostics_to(sink: LogSink):
    """Send what the modules print to standard output to `sink` while the block runs."""
    with contextlib.redirect_stdout(_LineWriter(sink)):
        yield


def load_engine(workdir: Path, sink: LogSink):
    """SweepCore, imported with its base folder set to `workdir` (once per process)."""
    if "SweepCore" in sys.modules:
        return sys.modules["SweepCore"]
    saved = sys.executable
    sys.frozen = True  # type: ignore[attr-defined]  # what a packaged executable sets
    sys.executable = str(workdir.resolve() / "airtrace")
    try:
        with diagnostics_to(sink):
            return importlib.import_module("SweepCore")
    finally:
        del sys.frozen  # type: ignore[attr-defined]
        sys.executable = saved


def load_analysis():
    return importlib.import_module("BootAudit")
