"""The poller's pool under load: 200 APs whose sessions block, and a shutdown from another
thread while they do. Proven by elapsed time, with wide margins for a busy machine."""

import time
from concurrent import futures
from threading import Thread

import pytest

from tests.waits import wait_for

AP_COUNT = 200  # 50 workers: four waves
SEND_TIME = 0.25  # each of the four sends of a poll blocks this long
PLACEHOLDER = ("", "", "")


@pytest.fixture
def fleet_rows(sweep, fleet):
    def make(**behaviour):
        rows = []
        for i in range(AP_COUNT):
            ip = f"10.1.0.{i + 1}"
            fleet.add(ip, **behaviour)
            rows.append(sweep.ApRow(ip, "C9130AXI", f"AP-{i:03d}"))
        return rows

    return make


def test_blocking_sessions_run_in_waves_not_one_after_another(engine, fleet_rows, pools):
    rows = fleet_rows(delay=SEND_TIME)
    started = time.monotonic()
    results = engine.run_ap_poller(rows, "D", ["show clock"])
    elapsed = time.monotonic() - started

    assert [r[2] for r in results] == ["Success"] * AP_COUNT
    assert engine.success == AP_COUNT
    one_poll = 4 * SEND_TIME
    assert 4 * one_poll <= elapsed < AP_COUNT * one_poll / 4


def test_shutdown_from_another_thread_ends_a_blocked_run(engine, fleet, fleet_rows, lines, pools):
    rows = fleet_rows(held=("show clock",))
    outcome = {}
    poller = Thread(
        target=lambda: outcome.update(results=engine.run_ap_poller(rows, "D", ["show clock"]))
    )
    poller.start()

    def blocked():
        return [s for s in list(fleet.sessions) if "show clock" in s.sent]

    assert wait_for(lambda: len(blocked()) == 50)
    first_wave = blocked()
    started = time.monotonic()
    assert engine.shutdown() is None
    shutdown_time = time.monotonic() - started
    poller.join(timeout=60)

    assert not poller.is_alive()
    assert shutdown_time < 5
    assert outcome["results"] == [PLACEHOLDER] * AP_COUNT
    assert lines.count("[AP] shutdown requested during polling; stopping result handling.") == 1
    # Worker lines interleave with the run's own; the totals line comes once, with nothing handled.
    done = [line for line in lines if line.startswith("[AP] Done.")]
    assert len(done) == 1 and done[0].startswith("[AP] Done. Success=0 Fail=0 Time=")
    assert engine.executor is None
    assert all(s.disconnects == 1 for s in first_wave)

    # Polls still queued run on after the run returned; each sees the shutdown and sends nothing.
    assert not futures.wait(pools[0].futures, timeout=60).not_done
    pools[0].shutdown(wait=True)
    later = [s for s in fleet.sessions if s not in first_wave]
    assert len(later) == AP_COUNT - 50
    assert all("show clock" not in s.sent and s.disconnects == 0 for s in later)
