"""airtrace.cli.host.engine_loading: loading the engine as the packaged desktop host does.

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
from collections.abc import Callable, Iterator
from datetime import datetime
from pathlib import Path
from types import ModuleType
from typing import Any

from airtrace.workspace.atomic_files import link_refused, open_for_append

from ..services.safe_text import for_terminal


class LogSink:
    """Engine log lines: appended to a log file with a time stamp on every line, and handed to
    `echo` (the terminal, with --verbose).

    The engine calls log_cb from its worker threads at once, so file writes are serialised here.
    A line that arrives while the same thread is echoing (an echo that found its way back into
    the sink) is written to the file only, so the sink can never wait on itself.
    """

    def __init__(self, path: Path, echo: Callable[[str], None] | None = None) -> None:
        self.path = path
        self._echo = echo
        self._lock = threading.Lock()
        self._echoing = threading.local()
        path.parent.mkdir(parents=True, exist_ok=True)
        # Refused before the engine starts, so a command ends at once with that one line rather
        # than with each log line failing wherever it is written.
        if os.path.islink(path):
            raise link_refused(path)

    def __call__(self, line: str) -> None:
        stamp = datetime.now().isoformat(sep=" ", timespec="milliseconds")
        # One stamped line per line of the text; device text in it is shown escaped, so that
        # reading the log in a terminal is as safe as the console.
        parts = str(line).split("\n") or [""]
        text = "".join(f"{stamp} {for_terminal(part)}\n" for part in parts)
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
def diagnostics_to(sink: LogSink) -> Iterator[None]:
    """Send what the modules print to standard output to `sink` while the block runs."""
    with contextlib.redirect_stdout(_LineWriter(sink)):
        yield


def load_engine(base_folder: Path, sink: LogSink) -> ModuleType:
    """SweepCore, imported with its base folder (confd/, data/) set to `base_folder`: the
    working folder, or a controller profile's folder. Once per process: the engine fixes its
    folders as it is imported."""
    if "SweepCore" in sys.modules:
        return sys.modules["SweepCore"]
    saved = sys.executable
    sys.frozen = True  # type: ignore[attr-defined]  # what a packaged executable sets
    sys.executable = str(base_folder.resolve() / "airtrace")
    try:
        with diagnostics_to(sink):
            return importlib.import_module("SweepCore")
    finally:
        del sys.frozen  # type: ignore[attr-defined]
        sys.executable = saved


def load_analysis() -> Any:
    return importlib.import_module("BootAudit")
