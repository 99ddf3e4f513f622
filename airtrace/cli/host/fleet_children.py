"""airtrace.cli.host.fleet_children: one `airtrace` process per controller, at most `parallel`
at once (the engine is one per process, its folders fixed when it is loaded).

Each child's lines are shown as they come, its controller's name in front; the line in which
the child names its run folder is kept. Ctrl-C, SIGTERM and SIGHUP are handed to every running
child, which stops as a single command does (a second one: it leaves at once), and no further
child is started. The children run in process groups of their own, so that a signal from the
terminal reaches each of them once, through here.
"""

from __future__ import annotations

import contextlib
import os
import signal
import subprocess
import threading
from collections.abc import Callable, Iterator, Sequence
from dataclasses import dataclass, field
from typing import IO

from .interrupt import STOP_SIGNALS

RUN_FOLDER_LINE = "run folder: "  # how a command that polls names its run folder
TAIL_LINES = 5  # the last lines of errors kept of each child


@dataclass
class Child:
    controller: str
    argv: list[str]
    exit_code: int | None = None  # None: never started (a stop came first)
    run_folder: str = ""  # as the child named it first
    errors: list[str] = field(default_factory=list)  # its last lines of errors

    @property
    def last_error(self) -> str:
        return self.errors[-1] if self.errors else ""


class FleetRun:
    """The children of a fleet, run `parallel` at a time; `show(controller, line, is_error)`
    shows a line of theirs."""

    def __init__(
        self,
        children: Sequence[Child],
        parallel: int,
        show: Callable[[str, str, bool], None],
        env: dict[str, str],
    ) -> None:
        self.children = list(children)
        self._slots = threading.Semaphore(parallel)
        self._show = show
        self._env = env
        self._lock = threading.Lock()
        self._running: dict[str, subprocess.Popen[str]] = {}
        self.signal: int | None = None  # the first signal that came

    def run(self) -> None:
        """Run every child (the main thread stays free to take signals); returns when each has
        ended or, after a signal, was never started."""
        threads = [
            threading.Thread(target=self._run_one, args=(child,), daemon=True)
            for child in self.children
        ]
        with self._forwarding_signals():
            for thread in threads:
                thread.start()
            for thread in threads:
                while thread.is_alive():
                    thread.join(0.2)

    def _run_one(self, child: Child) -> None:
        with self._slots:
            with self._lock:
                if self.signal is not None:
                    return
                process = subprocess.Popen(
                    child.argv,
                    stdin=subprocess.DEVNULL,
                    stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE,
                    text=True,
                    errors="replace",
                    env=self._env,
                    start_new_session=True,
                )
                self._running[child.controller] = process
            readers = [
                threading.Thread(target=self._read, args=(child, process.stdout, False)),
                threading.Thread(target=self._read, args=(child, process.stderr, True)),
            ]
            for reader in readers:
                reader.start()
            code = process.wait()
            for reader in readers:
                reader.join()
            with self._lock:
                del self._running[child.controller]
            child.exit_code = 128 - code if code < 0 else code

    def _read(self, child: Child, stream: IO[str] | None, is_error: bool) -> None:
        assert stream is not None
        with stream:
            for raw in stream:
                line = raw.rstrip("\n")
                if not is_error and not child.run_folder and line.startswith(RUN_FOLDER_LINE):
                    child.run_folder = line[len(RUN_FOLDER_LINE) :]
                if is_error and line.strip():
                    child.errors = [*child.errors[-(TAIL_LINES - 1) :], line]
                self._show(child.controller, line, is_error)

    def _forward(self, signal_number: int, frame: object) -> None:
        with self._lock:
            if self.signal is None:
                self.signal = signal_number
            running = list(self._running.values())
        for process in running:
            with contextlib.suppress(ProcessLookupError):
                os.kill(process.pid, signal_number)

    @contextlib.contextmanager
    def _forwarding_signals(self) -> Iterator[None]:
        if threading.current_thread() is not threading.main_thread():
            yield
            return
        saved = {number: signal.signal(number, self._forward) for number in STOP_SIGNALS}
        try:
            yield
        finally:
            for number, handler in saved.items():
                signal.signal(number, handler)
