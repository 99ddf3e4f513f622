"""Misbehaving devices: each fault gives its AP the expected status while the others succeed."""

from __future__ import annotations

import re
import threading
import time

import pytest

from airtrace.cli.services.command_lists import FLASH_CHECK_COMMANDS
from airtrace.lab import Fault, LabSetup
from airtrace.lab import faults as f
from tests.waits import wait_for

RETRIES_EXHAUSTED = "Fail: Connection retries exhausted"
SUCCESS = "Success"
FAILED = "Fail: "  # a failure carrying the error's text

QUICK_FAULTS = {
    0: (Fault(f.CLOSED_PORT), RETRIES_EXHAUSTED),
    1: (Fault(f.REFUSED_LOGIN), RETRIES_EXHAUSTED),
    2: (Fault(f.REFUSED_ENABLE), FAILED),
    4: (Fault(f.SLOW_OUTPUT, seconds=1.0), SUCCESS),
    5: (Fault(f.LARGE_OUTPUT, on="show flash syslogs", size=3 * 1024 * 1024), SUCCESS),
    6: (Fault(f.BAD_BYTES, on="show version"), SUCCESS),
    7: (Fault(f.SLOW_BANNER, seconds=3.0), SUCCESS),
}
# A device that stops answering, or whose connection breaks mid-output, is only given up on when
# netmiko's read timeout runs out and then the timing-based fallback's own: minutes per AP.
SLOW_FAULTS = {
    3: (Fault(f.DROP, on="show version"), FAILED),
    8: (Fault(f.HANG, on="show flash syslogs"), FAILED),
}


def _run_fault_lab(lab_factory, lab_engine, matrix):
    lab = lab_factory(
        LabSetup(aps=12, seed=21, faults={pos: fault for pos, (fault, _) in matrix.items()})
    )
    engine, _ = lab_engine(lab)
    rows = engine.fetch_full_ap_list()
    results = engine.run_ap_poller(rows, "AP", list(FLASH_CHECK_COMMANDS), "AP Flash Checker")
    for row, (ip, _model, status) in zip(rows, results, strict=True):
        ap = lab.ap(row.name)
        expected = matrix.get(ap.position, (None, SUCCESS))[1]
        assert ip == ap.ip
        if expected == FAILED:
            assert status.startswith(FAILED) and status != RETRIES_EXHAUSTED, (ap.fault, status)
        else:
            assert status == expected, (ap.fault, status)
    assert engine.success + engine.failed == len(rows)


def test_fault_matrix(lab_factory, lab_engine):
    _run_fault_lab(lab_factory, lab_engine, QUICK_FAULTS)


@pytest.mark.slow
def test_hung_and_dropped_devices_fail_without_stopping_the_run(lab_factory, lab_engine):
    _run_fault_lab(lab_factory, lab_engine, SLOW_FAULTS)


def test_controller_failures(lab_factory, lab_engine):
    closed = lab_factory(LabSetup(aps=2, wlc_fault=Fault(f.CLOSED_PORT)))
    engine, recorder = lab_engine(closed)
    with pytest.raises(RuntimeError, match=rf"^WLC {closed.wlc_ip} unreachable on port 22$"):
        engine.fetch_full_ap_list()

    refusing = lab_factory(LabSetup(aps=2, wlc_fault=Fault(f.REFUSED_LOGIN)))
    engine, recorder = lab_engine(refusing)
    started = time.monotonic()
    with pytest.raises(RuntimeError, match="connection failed after retries"):
        engine.fetch_full_ap_list()
    assert time.monotonic() - started >= 9  # three pauses of 3 seconds
    assert any(line.startswith("[WLC] Connection failed to ") for line in recorder.lines)

    healthy = lab_factory(LabSetup(aps=3, seed=2))
    engine, _ = lab_engine(healthy)
    rows = engine.fetch_full_ap_list()
    with pytest.raises(ValueError, match="^'no-such-tag' Site Tag Name Does not exists$"):
        engine.filter_by_site_tag(rows, "no-such-tag")

    empty = lab_factory(LabSetup(aps=0))
    engine, _ = lab_engine(empty)
    assert engine.fetch_full_ap_list() == []
    with pytest.raises(ValueError, match=r"^WLC has no APs \(show ap summary returned 0 rows\)\.$"):
        engine.filter_by_site_tag([], "any")


# Every AP greets late, so at any moment of the run some polls are logging in, for much longer
# than shutdown takes (half the engine's banner timeout of 30 s).
LATE_GREETING_APS = 60
LATE_GREETING_SECONDS = 15.0


def test_shutdown_does_not_wait_for_polls_under_way(lab_factory, lab_engine):
    late = Fault(f.SLOW_BANNER, seconds=LATE_GREETING_SECONDS)
    lab = lab_factory(
        LabSetup(
            aps=LATE_GREETING_APS, seed=8, faults=dict.fromkeys(range(LATE_GREETING_APS), late)
        )
    )
    engine, recorder = lab_engine(lab)
    rows = engine.fetch_full_ap_list()
    outcome = {}

    def poll():
        outcome["results"] = engine.run_ap_poller(rows, "AP", ["show boot"])

    poller = threading.Thread(target=poll)
    poller.start()
    try:
        # The first wave is done and its workers have taken the next APs, which are logging in.
        under_way = wait_for(lambda: len(recorder.updates) >= 5, limit=120, interval=0.1)
        started = set(connecting_ips(list(recorder.lines)))
        called = time.monotonic()
        engine.shutdown()
        took = time.monotonic() - called
        held_then = {session.host for session in list(engine._open_sessions)}
        poller.join(60)
        assert under_way, "fewer than 5 APs were done within 120 s"
        assert not poller.is_alive(), "the poller kept running after shutdown"

        # A poll that was logging in when shutdown was called and holds its session only after
        # shutdown returned was not waited for. Shutdown disconnected what was held by then.
        def held_since():
            sessions = list(engine._open_sessions)
            return [s for s in sessions if s.host in started - held_then and s.is_alive()]

        assert wait_for(held_since, limit=60), (
            f"of {len(started)} polls begun, {len(started - held_then)} were not logged in when "
            f"shutdown returned after {took:.1f} s; none of them logged in after it"
        )
        results = outcome["results"]
        assert len(results) == len(rows)
        assert any(status == "" for _, _, status in results)  # results left unhandled
        assert "[AP] shutdown requested during polling; stopping result handling." in recorder.lines
    finally:
        engine.shutdown()  # the sessions opened after the first call
        poller.join(60)


def connecting_ips(lines: list[str]) -> list[str]:
    """The addresses of the APs whose poll has begun."""
    return [m[1] for line in lines if (m := re.match(r"^\[AP\] \(\d+\) Connecting (\S+) ", line))]
