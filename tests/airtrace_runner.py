"""The `airtrace` command line run as a user runs it, from this checkout whatever the current
folder (an installed copy of the package never stands in for the code under test)."""

from __future__ import annotations

import os
import queue
import re
import signal
import subprocess
import sys
import threading
import time
from collections.abc import Mapping
from pathlib import Path

CHECKOUT = Path(__file__).resolve().parents[1]


def airtrace_argv(workdir, *args) -> list[str]:
    return [sys.executable, "-m", "airtrace.cli", "--workdir", str(workdir), *map(str, args)]


def airtrace_env(extra_env: Mapping[str, str] | None = None) -> dict[str, str]:
    """This process's environment with the checkout first on the module search path, and
    `extra_env` set on top."""
    search = [
        str(Path(p).resolve()) for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p
    ]
    path = os.pathsep.join([str(CHECKOUT), *search])
    return {**os.environ, **(extra_env or {}), "PYTHONPATH": path}


def airtrace(
    workdir, *args, stdin=None, timeout=300, extra_env: Mapping[str, str] | None = None
) -> subprocess.CompletedProcess:
    """One run to its end (at most `timeout` seconds), its output and error as text; `extra_env`
    holds variables the run gets on top of this process's environment."""
    return subprocess.run(
        airtrace_argv(workdir, *args),
        input=stdin,
        capture_output=True,
        text=True,
        timeout=timeout,
        env=airtrace_env(extra_env),
    )


def _interruptible() -> None:
    """Ctrl-C reaches the command as it reaches one started from a terminal, also when these
    tests run in the background of a shell, which starts them with SIGINT ignored (an ignored
    signal stays ignored across exec, and Python then installs no handler for it)."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)


class RunningAirtrace:
    """`airtrace` started in the background, its standard output and error read as they come; a
    test can wait (bounded) for a line before it acts. Used as a context manager: the process is
    killed if it still runs at the end."""

    def __init__(self, workdir, *args) -> None:
        self.process = subprocess.Popen(
            airtrace_argv(workdir, *args),
            env=airtrace_env(),
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
            preexec_fn=_interruptible,
        )
        self._out: list[str] = []
        self._err: list[str] = []
        self._new_lines: queue.Queue[str] = queue.Queue()
        self._readers = [
            threading.Thread(target=self._read, args=(self.process.stdout, self._out), daemon=True),
            threading.Thread(target=self._read, args=(self.process.stderr, self._err), daemon=True),
        ]
        for reader in self._readers:
            reader.start()

    def _read(self, stream, lines: list[str]) -> None:
        for line in stream:
            lines.append(line)
            if lines is self._out:
                self._new_lines.put(line)

    def wait_for_line(self, pattern: str, timeout: float) -> str | None:
        """The first line of standard output from now on that matches `pattern`, or None when
        none came within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while (left := deadline - time.monotonic()) > 0:
            try:
                line = self._new_lines.get(timeout=left)
            except queue.Empty:
                return None
            if re.search(pattern, line):
                return line
        return None

    def finish(self, timeout: float) -> tuple[str, str]:
        """Waits at most `timeout` seconds for the process to end; its whole output and error."""
        self.process.wait(timeout=timeout)
        for reader in self._readers:
            reader.join(timeout=10)
        return self.output()

    def output(self) -> tuple[str, str]:
        """What the process has written so far."""
        return "".join(self._out), "".join(self._err)

    def __enter__(self) -> RunningAirtrace:
        return self

    def __exit__(self, *exc_info) -> None:
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=30)
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()
