"""The live view of a poll on a terminal: header rows, APs in flight oldest first, short reasons."""

from __future__ import annotations

import io
import time
from types import SimpleNamespace

from rich.console import Console

from airtrace.cli.presentation.display import LiveDisplay
from airtrace.cli.services.run_status import RunStatus

ROWS = [SimpleNamespace(ip=f"10.1.0.{n}", name=f"AP-{n}", model="C9130AXI-B") for n in range(1, 31)]


def _render(status: RunStatus, height: int) -> str:
    console = Console(
        file=io.StringIO(), force_terminal=True, width=100, height=height, color_system=None
    )
    console.print(LiveDisplay(console, status, "AP Flash Checker"))
    return console.file.getvalue()


def _headings(table: str) -> list[str]:
    return next(line for line in table.splitlines() if "┃" in line).replace("┃", " ").split()


def test_live_view_shows_headers_in_flight_aps_oldest_first_and_short_reasons():
    status = RunStatus(ROWS, reason_of=lambda ip, text: "timed out" if "Fail" in text else "")
    status.on_log("[AP] (7) Connecting 10.1.0.7 (AP-7) C9130AXI-B ...")
    time.sleep(0.01)
    for n in range(1, 25):
        if n != 7:
            status.on_log(f"[AP] ({n}) Connecting 10.1.0.{n} (AP-{n}) C9130AXI-B ...")
    status.on_log(f"2026-12-16 06:00:00 | {'10.1.0.7':<15} | {'AP-7':<15} | show boot")
    status.on_log(f"2026-12-16 06:00:01 | {'10.1.0.21':<15} | {'AP-21':<15} | show log | inc x")
    for n in range(1, 21):
        if n != 7:
            long_text = (
                "Fail: \n\nPattern not detected\n" + "advice line\n" * 15 if n == 20 else "Success"
            )
            status.on_ap_update(n - 1, f"10.1.0.{n}", "C9130AXI-B", long_text, f"AP-{n}")

    shown = _render(status, height=20)
    assert len(shown.splitlines()) <= 20  # the whole view fits the terminal
    flying, latest = shown.split("latest results")
    assert "in flight: 5" in flying
    assert "left" in flying.splitlines()[0]  # the estimate, from the pace of the 19 finished
    assert _headings(flying) == ["#", "AP", "address", "command", "for"]
    assert _headings(latest) == ["#", "AP", "address", "model", "result"]
    assert [line.split()[2] for line in flying.splitlines() if "│" in line][:2] == [
        "AP-7",  # the longest waiting comes first
        "AP-21",
    ]
    commands = {
        line.split()[2]: line.split("│")[3].strip() for line in flying.splitlines() if "│" in line
    }
    assert commands["AP-7"] == "show boot" and commands["AP-21"] == "show log | inc x"
    assert commands["AP-22"] == "logging in"  # no command yet
    assert "AP-20" in latest and "timed out" in latest  # one line, the short reason
    assert "advice line" not in shown and "Pattern not detected" not in shown


def test_in_flight_is_ordered_by_start_and_forgets_finished_aps():
    status = RunStatus(ROWS[:3])
    for n in (2, 1, 3):
        status.on_log(f"[AP] ({n}) Connecting 10.1.0.{n} (AP-{n}) m ...")
        time.sleep(0.01)
    status.on_ap_update(0, "10.1.0.1", "m", "Success", "AP-1")
    waiting = status.in_flight()
    assert [w.name for w in waiting] == ["AP-2", "AP-3"]
    assert waiting[0].seconds > waiting[1].seconds
    assert status.started_at(0) and status.results[0].finished
