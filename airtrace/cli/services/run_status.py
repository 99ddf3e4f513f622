"""airtrace.cli.services.run_status: what a poll has reported so far through the engine's callbacks.

The engine names each AP it starts in a log line ("[AP] (3) Connecting 10.0.0.7 (AP-7) ..."),
and reports each AP it finishes through `ap_update_cb`; between the two an AP is in flight.
`progress_cb` and `ap_update_cb` come from the thread that runs the poller, log lines from its
workers, so every change is taken under one lock.
"""

from __future__ import annotations

import threading
import time
from collections import deque
from collections.abc import Callable, Sequence
from dataclasses import dataclass
from typing import Any

from .engine_facts import ADDRESS_WIDTH, AP_COMMAND, AP_STARTING, RETRIES_EXHAUSTED, succeeded
from .evidence import COMMAND_REJECTED
from .results import now_iso

RECENT_ROWS = 12

# The per-AP poll's first log line: its 1-based position in the poller's list.


@dataclass(frozen=True)
class ApResult:
    position: int
    ip: str
    model: str
    status: str  # the engine's own text
    name: str
    reason: str = ""  # short, for the screen and the results files
    finished: str = ""  # ISO 8601
    rejected: str = ""  # the commands the device refused, with its lines ("" when none)

    @property
    def succeeded(self) -> bool:
        return succeeded(self.status) and not self.rejected

    @property
    def detail(self) -> str:
        """The full text of the outcome: the refused commands, or else the engine's status; a
        login the engine gave up on with the cause that the host saw."""
        if self.rejected:
            return self.rejected
        if self.status.endswith(RETRIES_EXHAUSTED) and self.reason:
            return f"{self.status} ({self.reason})"
        return self.status


@dataclass(frozen=True)
class InFlight:
    position: int
    name: str
    ip: str
    seconds: float  # since the engine started the AP
    command: str = ""  # the command it is in ("" before the first)


def starting_position(line: str) -> int | None:
    """The 0-based position of the AP whose poll a log line begins, if it is that line."""
    match = AP_STARTING.match(line)
    return int(match[1]) - 1 if match else None


class RunStatus:
    """The rows of one poll and what the engine reported about them."""

    def __init__(
        self,
        rows: Sequence[Any],
        reason_of: Callable[[str, str], str] | None = None,
        rejected_in: Callable[[int], str] | None = None,
    ) -> None:
        self.rows = list(rows)
        self.total = len(self.rows)
        self.percent = 0
        self.results: dict[int, ApResult] = {}
        self._reason_of = reason_of or (lambda ip, status: "")
        # What the device refused in an AP's poll that the engine reports as a success.
        self._rejected_in = rejected_in or (lambda position: "")
        self._started: dict[int, tuple[float, str]] = {}  # position -> (monotonic, ISO time)
        self._began = time.monotonic()
        self._commands: dict[int, str] = {}  # position -> the command it is in
        self._positions = {str(getattr(row, "ip", "")): p for p, row in enumerate(self.rows)}
        self._recent: deque[ApResult] = deque(maxlen=RECENT_ROWS)
        self._lock = threading.Lock()

    def on_log(self, line: str) -> None:
        position = starting_position(line)
        if position is not None:
            with self._lock:
                self._started.setdefault(position, (time.monotonic(), now_iso()))
            return
        sent = self._command_of(line)
        if sent is not None:
            with self._lock:
                self._commands[sent[0]] = sent[1]

    def _command_of(self, line: str) -> tuple[int, str] | None:
        """(position, command) of a command line of an AP poll: the address finds the AP, its
        name (padded as the engine pads it) separates the command."""
        match = AP_COMMAND.match(line)
        if match is None:
            return None
        position = self._positions.get(match[1])
        if position is None:
            return None
        name = str(getattr(self.rows[position], "name", ""))
        head = f"{name:<{ADDRESS_WIDTH}} | "
        rest = match[2]
        return (position, rest[len(head) :]) if rest.startswith(head) else None

    def on_progress(self, percent: int) -> None:
        self.percent = percent

    def on_ap_update(self, position: int, ip: str, model: str, status: str, name: str) -> ApResult:
        # The reason is taken now, while the AP's session is still as the poll left it.
        reason = self._reason_of(str(ip), str(status))
        rejected = self._rejected_in(int(position)) if not reason else ""
        result = ApResult(
            int(position),
            str(ip),
            str(model),
            str(status),
            str(name),
            COMMAND_REJECTED if rejected else reason,
            now_iso(),
            rejected,
        )
        with self._lock:
            self.results[result.position] = result
            self._recent.append(result)
            self._commands.pop(result.position, None)
        return result

    def started_at(self, position: int) -> str:
        with self._lock:
            return self._started.get(position, (0.0, ""))[1]

    def in_flight(self) -> list[InFlight]:
        """The APs started and not yet reported, oldest first."""
        now = time.monotonic()
        with self._lock:
            waiting = [
                (began, position)
                for position, (began, _) in self._started.items()
                if position not in self.results
            ]
            commands = dict(self._commands)
        waiting.sort()
        return [
            InFlight(
                position, *self._row_identity(position), now - began, commands.get(position, "")
            )
            for began, position in waiting
        ]

    def seconds_left(self) -> float | None:
        """A guess of the time the run still takes, from the pace of the APs finished so far
        (None until one has)."""
        with self._lock:
            done = len(self.results)
        if done == 0:
            return None
        return (time.monotonic() - self._began) / done * (self.total - done)

    def _row_identity(self, position: int) -> tuple[str, str]:
        if 0 <= position < self.total:
            row = self.rows[position]
            return str(getattr(row, "name", "") or ""), str(getattr(row, "ip", "") or "")
        return "", ""

    def snapshot(self) -> tuple[list[ApResult], list[ApResult]]:
        """(all results in list order, the latest few)."""
        with self._lock:
            return sorted(self.results.values(), key=lambda r: r.position), list(self._recent)

    @property
    def succeeded(self) -> int:
        return sum(r.succeeded for r in self.snapshot()[0])

    @property
    def failed(self) -> int:
        return len(self.results) - self.succeeded
