"""airtrace.cli.presentation.display: live progress and per-AP status of a poll.

On a terminal: a progress line with an estimate of the time left and a bar, the APs in flight
with the command each is in and their elapsed time (oldest first, so a stuck AP stands out) and
the latest results, redrawn in place and sized to the terminal.
Elsewhere (a pipe, a log, a test): one plain line per finished AP, and now and then a line naming
the APs that have been waiting longest.

Names, addresses, models and reasons come from devices: each is shown escaped (safe_text), on one
line, so that no device text moves the cursor or starts a line of its own.
"""

from __future__ import annotations

import time
from typing import Any

from rich.console import Console, Group
from rich.live import Live
from rich.progress_bar import ProgressBar
from rich.table import Table
from rich.text import Text

from ..services.reasons import INTERRUPTED
from ..services.run_status import ApResult, InFlight, RunStatus
from ..services.safe_text import for_terminal

# Lines of the live view that are not table rows: head, bar, and per table a title, the header
# and its rule; one line is kept free for the cursor.
_FIXED_LINES = 2 + 2 * 3 + 1
PLAIN_WAIT_NOTICE_SECONDS = 30.0


def elapsed(seconds: float) -> str:
    """12s, 3m05s, 1h02m."""
    whole = int(seconds)
    if whole < 60:
        return f"{whole}s"
    if whole < 3600:
        return f"{whole // 60}m{whole % 60:02d}s"
    return f"{whole // 3600}h{whole % 3600 // 60:02d}m"


def outcome(succeeded: bool, reason: str) -> Text:
    """ "ok" in green, or the short reason in red (yellow for an interruption)."""
    if succeeded:
        return Text("ok", style="green")
    return Text(for_terminal(reason), style="yellow" if reason == INTERRUPTED else "red")


def _outcome_of(result: ApResult) -> Text:
    return outcome(result.succeeded, result.reason or result.status)


def _shown(*texts: str) -> list[str]:
    """Device text for one line of the terminal: escaped, line breaks included."""
    return [for_terminal(text) for text in texts]


def _waiting_for(item: InFlight) -> str:
    name, ip, command = _shown(item.name, item.ip, item.command)
    within = f" in {command}" if command else ""
    return f"{name} ({ip}){within} {elapsed(item.seconds)}"


def results_table(results: list[ApResult], title: str | None = None) -> Table:
    table = Table(title=title, show_edge=False, header_style="bold", title_justify="left")
    for column in ("#", "AP", "address", "model", "result"):
        table.add_column(column, no_wrap=True, overflow="ellipsis")
    for r in results:
        table.add_row(str(r.position + 1), *_shown(r.name, r.ip, r.model), _outcome_of(r))
    return table


def in_flight_table(waiting: list[InFlight], limit: int) -> Table:
    more = len(waiting) - limit
    title = f"in flight: {len(waiting)}" + (f" (the {limit} longest shown)" if more > 0 else "")
    table = Table(title=title, show_edge=False, header_style="bold", title_justify="left")
    for column in ("#", "AP", "address", "command", "for"):
        table.add_column(column, no_wrap=True, overflow="ellipsis")
    for item in waiting[:limit]:
        shown = _shown(item.name, item.ip, item.command or "logging in")
        table.add_row(str(item.position + 1), *shown, elapsed(item.seconds))
    return table


def time_left(seconds: float | None) -> str:
    return "" if seconds is None else f"  about {elapsed(seconds)} left"


class LiveDisplay:
    """Shows a RunStatus while an operation runs; use as a context manager."""

    def __init__(self, console: Console, status: RunStatus, label: str) -> None:
        self.console = console
        self.status = status
        self.label = label
        self._live: Live | None = None
        self._last_notice = time.monotonic()

    def __rich__(self) -> Group:
        _, recent = self.status.snapshot()
        waiting = self.status.in_flight()
        done = len(self.status.results)
        head = Text.assemble(
            (f"{self.label} ", "bold"),
            f"{done}/{self.status.total} APs  ",
            (f"{self.status.succeeded} ok", "green"),
            "  ",
            (f"{self.status.failed} failed", "red"),
            f"  {self.status.percent}%",
            time_left(self.status.seconds_left()) if done < self.status.total else "",
        )
        bar = ProgressBar(total=100, completed=max(0, min(100, self.status.percent)))
        rows = max(2, self.console.size.height - _FIXED_LINES)
        flying = min(len(waiting), max(1, rows // 2))
        latest = recent[-max(1, rows - flying) :] if recent else []
        return Group(
            head,
            bar,
            in_flight_table(waiting, flying),
            results_table(list(reversed(latest)), "latest results"),
        )

    def ap_update(self, *values: Any) -> ApResult:
        result = self.status.on_ap_update(*values)
        if self._live is None:
            done = len(self.status.results)
            name, ip, model = _shown(result.name, result.ip, result.model)
            line = Text(f"[{done:>4}/{self.status.total}] {name:<24} {ip:<15} {model:<18} ")
            line.append_text(_outcome_of(result))
            self.console.print(line, highlight=False)
        return result

    def tick(self) -> None:
        """Called while the operation runs: in plain output, name the APs that have waited long
        (at most every PLAIN_WAIT_NOTICE_SECONDS)."""
        if self._live is not None:
            return
        now = time.monotonic()
        if now - self._last_notice < PLAIN_WAIT_NOTICE_SECONDS:
            return
        self._last_notice = now
        waiting = [w for w in self.status.in_flight() if w.seconds >= PLAIN_WAIT_NOTICE_SECONDS]
        if waiting:
            longest = ", ".join(map(_waiting_for, waiting[:5]))
            more = f" and {len(waiting) - 5} more" if len(waiting) > 5 else ""
            self.console.print(f"  still waiting on {longest}{more}", highlight=False, markup=False)

    def __enter__(self) -> LiveDisplay:
        if self.console.is_terminal:
            self._live = Live(self, console=self.console, refresh_per_second=4, transient=True)
            self._live.__enter__()
        return self

    def __exit__(self, *exc_info: Any) -> None:
        if self._live is not None:
            live, self._live = self._live, None
            live.__exit__(*exc_info)
