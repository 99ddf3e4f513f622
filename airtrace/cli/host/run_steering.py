"""airtrace.cli.host.run_steering: the run controls of one poll, applied through what the engine
gives a host: its callbacks, its session factory, its pool and its shutdown.

Two ways a run ends early:
- a signal (Ctrl-C, SIGTERM, SIGHUP) halts it: no more logins, the queued polls dropped, the
  engine shut down (its sessions disconnected), as the user asked;
- a failure limit (`--max-failures`, failing logins) drains it: no more logins and the queued
  polls dropped, but the APs in progress finish (an image copy is not cut off half-way).
Either way an AP that had not begun is `not_polled` with the reason, never failed.
"""

from __future__ import annotations

import threading
from typing import Any

from ..services.run_controls import LOGINS_FAILING, RunControls, stopped_after
from ..services.run_status import ApResult, RunStatus, starting_position
from .interrupt import StopRequest
from .session_control import SessionControl
from .session_slots import SessionSlots


class RunSteering:
    def __init__(
        self, engine: Any, sessions: SessionControl, controls: RunControls, status: RunStatus
    ) -> None:
        self.engine = engine
        self.sessions = sessions
        self.controls = controls
        self.status = status
        self.signalled = StopRequest()
        self.signalled.on_request(self._no_more_aps)
        self.drained = ""  # why the run takes no more APs, for a failure limit
        self.slots = SessionSlots(controls.workers)
        self._failures = 0
        self._lock = threading.Lock()
        sessions.start_run(controls, lambda: self.drain(LOGINS_FAILING))

    @property
    def stopping(self) -> str:
        """Why the run takes no more APs ("" while it does)."""
        return self.signalled.reason or self.drained

    def begins(self, line: str) -> bool:
        """Called with each engine log line before the host records it. The line that begins
        an AP's poll waits here for a free slot; False when that AP is not to count as begun
        (the run stopped meanwhile: its logins are refused at once)."""
        position = starting_position(line)
        if position is None:
            return True
        self.slots.take(position)
        return not self.stopping

    def counts(self, position: int) -> bool:
        """Whether a reported AP is recorded as polled: not one the run never began (a queued
        poll dropped by a stop comes back from the engine as a failed task)."""
        if self.stopping and not self.status.started_at(position):
            self.slots.give_back(position)
            return False
        return True

    def finished(self, result: ApResult) -> None:
        """An AP's poll was reported: its session closed if the engine left it open (a failed
        AP keeps its session until the engine ends), its slot freed, the failure limit
        checked."""
        self.sessions.close_session(result.ip)
        self.slots.give_back(result.position)
        if result.succeeded or self.controls.max_failures is None:
            return
        with self._lock:
            self._failures += 1
            reached = self._failures >= self.controls.max_failures
        if reached:
            self.drain(stopped_after(self.controls.max_failures))

    def drain(self, reason: str) -> None:
        """No further AP begins; those in progress finish."""
        with self._lock:
            if self.stopping:
                return
            self.drained = reason
        self._no_more_aps(reason)
        self._drop_queued()

    def halt(self) -> None:
        """After a signal: the queued polls dropped and the engine shut down."""
        self._drop_queued()
        self.engine.shutdown()

    def release(self) -> None:
        """The run is over: no worker may be left waiting for a slot."""
        self.slots.open_all()

    def _no_more_aps(self, reason: str) -> None:
        self.sessions.stop_logins(reason)
        self.slots.open_all()

    def _drop_queued(self) -> None:
        pool = getattr(self.engine, "executor", None)
        if pool is None:
            return
        try:
            pool.shutdown(wait=False, cancel_futures=True)
        except Exception:  # noqa: S110 (the engine's own shutdown releases the pool anyway)
            pass
