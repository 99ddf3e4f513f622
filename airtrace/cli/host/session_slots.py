"""airtrace.cli.host.session_slots: at most N APs polled at once (`--workers N`).

The engine sizes its own pool of workers; the host cannot change it, but it sees every AP's poll
begin (the "Connecting" log line, written by the worker before anything else) and end (the
status update). A worker that begins an AP waits in the log line for a free slot, so no more
than N APs are past that line, from their port check to their last command, at any moment.
"""

from __future__ import annotations

import threading


class SessionSlots:
    """N slots; `None` for no limit. `open_all` lets every waiting and later taker through (a
    run that stops must not leave workers waiting here)."""

    def __init__(self, limit: int | None) -> None:
        self.limit = limit
        self._holders: set[int] = set()
        self._open = False
        self._changed = threading.Condition()

    def take(self, holder: int) -> None:
        """Wait until `holder` (an AP's position) may begin."""
        limit = self.limit
        if limit is None:
            return
        with self._changed:
            self._changed.wait_for(lambda: self._open or len(self._holders) < limit)
            if not self._open:
                self._holders.add(holder)

    def give_back(self, holder: int) -> None:
        if self.limit is None:
            return
        with self._changed:
            if holder in self._holders:
                self._holders.discard(holder)
                self._changed.notify()

    def open_all(self) -> None:
        with self._changed:
            self._open = True
            self._changed.notify_all()
