"""airtrace.cli.display: live progress and per-AP status of a long engine operation.

On a terminal: a progress bar and a table of the latest AP results, redrawn in place. Elsewhere
(a pipe, a log, a test): one plain line per finished AP, so the output stays readable.
"""

from __future__ import annotations

import threading
from collections import deque
from dataclasses import dataclass

from rich.console import Console, Group
from rich.live import Live
from rich.progress_bar import ProgressBar
from rich.table import Table
from rich.text import Text

RECENT_ROWS = 12


@dataclass(frozen=True)
class ApResult:
    position: int
    ip: str
    model: str
    status: str
    name: str

    @property
    def succeeded(self) -> bool:
        return self.status.lower().startswith("success")


class RunStatus:
    """What an operation has reported so far through the engine's callbacks."""

    def __init__(self, total: int) -> None:
        self.total = total
        self.percent = 0
        self.results: dict[int, ApResult] = {}
        self._recent: deque[ApResult] = deque(maxlen=RECENT_ROWS)
        self._lock = threading.Lock()

    def on_progress(self, percent: int) -> None:
        self.percent = percent

    def on_ap_update(self, position, ip, model, status, name) -> ApResult:
        result = ApResult(int(position), str(ip), str(model), str(status), str(name))
        with self._lock:
            self.results[result.position] = result
            self._recent.append(result)
        return result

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


def status_style(status: str) -> str:
    if status.lower().startswith("success"):
        return "green"
    return "yellow" if status == "Cancelled" else "red"


def results_table(results: list[ApResult], title: str | None = None) -> Table:
    table = Table(title=title, show_edge=False, header_style="bold")
    for column in ("#", "AP", "address", "model", "status"):
        table.add_column(column, overflow="fold")
    for r in results:
        table.add_row(
            str(r.position + 1), r.name, r.ip, r.model, Text(r.status, style=status_style(r.status))
        )
    return table


class LiveDisplay:
    """Shows a RunStatus while an operation runs; use as a context manager."""

    def __init__(self, console: Console, status: RunStatus, label: str) -> None:
        self.console = console
        self.status = status
        self.label = label
        self._live: Live | None = None

    def __rich__(self) -> Group:
        _, recent = self.status.snapshot()
        done = len(self.status.results)
        head = Text.assemble(
            (f"{self.label} ", "bold"),
            f"{done}/{self.status.total} APs  ",
            (f"{self.status.succeeded} ok", "green"),
            "  ",
            (f"{self.status.failed} failed", "red"),
            f"  {self.status.percent}%",
        )
        bar = ProgressBar(total=100, completed=max(0, min(100, self.status.percent)))
        return Group(head, bar, results_table(recent))

    def ap_update(self, *values) -> None:
        result = self.status.on_ap_update(*values)
        if self._live is None:
            done = len(self.status.results)
            self.console.print(
                f"[{done:>4}/{self.status.total}] {result.name:<24} {result.ip:<15} "
                f"{result.model:<18} {result.status}",
                highlight=False,
                markup=False,
            )

    def show_log(self, line: str) -> None:
        self.console.print(line, highlight=False, markup=False, style="dim")

    def __enter__(self) -> LiveDisplay:
        if self.console.is_terminal:
            self._live = Live(self, console=self.console, refresh_per_second=4, transient=True)
            self._live.__enter__()
        return self

    def __exit__(self, *exc_info) -> None:
        if self._live is not None:
            live, self._live = self._live, None
            live.__exit__(*exc_info)
