"""The poller's pool under load: 200 APs whose sessions block, and a shutdown from another
thread while they do. Shown by what runs at once and what is still held, not by the clock."""

import threading
from concurrent import futures

import pytest

from tests.fakes import HELD_LIMIT_SECONDS, FakeApSession
from tests.waits import wait_for

AP_COUNT = 200
WORKERS = 50  # compute_max_workers(AP_COUNT): four waves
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


def test_blocking_sessions_run_in_waves_not_one_after_another(
    engine, fleet_rows, pools, monkeypatch
):
    # Each poll's command waits until a whole wave of WORKERS polls is at it: a pool that runs
    # fewer at once breaks the barrier at its timeout, and those polls fail. The threads that
    # served the commands bound how many polls ever ran at once.
    wave = threading.Barrier(WORKERS, timeout=60)
    threads = set()
    send = FakeApSession.send_command

    def send_command(session, cmd, read_timeout=10):
        if cmd == "show clock":
            threads.add(threading.get_ident())
            wave.wait()
        return send(session, cmd, read_timeout)

    monkeypatch.setattr(FakeApSession, "send_command", send_command)
    results = engine.run_ap_poller(fleet_rows(), "D", ["show clock"])

    assert [r[2] for r in results] == ["Success"] * AP_COUNT
    assert engine.success == AP_COUNT
    assert len(threads) == WORKERS


def test_shutdown_from_another_thread_ends_a_blocked_run(engine, fleet, fleet_rows, lines, pools):
    rows = fleet_rows(held=("show clock",))
    outcome = {}
    poller = threading.Thread(
        target=lambda: outcome.update(results=engine.run_ap_poller(rows, "D", ["show clock"]))
    )
    poller.start()

    def blocked():
        return [s for s in list(fleet.sessions) if "show clock" in s.sent]

    assert wait_for(lambda: len(blocked()) == WORKERS)
    first_wave = blocked()
    # Only a disconnect ends a held command before HELD_LIMIT_SECONDS: a shutdown that waited for
    # the blocked polls before disconnecting their sessions would still be running at this bound.
    stopper = threading.Thread(target=lambda: outcome.update(shutdown=engine.shutdown()))
    stopper.start()
    stopper.join(timeout=HELD_LIMIT_SECONDS / 2)
    poller.join(timeout=60)

    assert not stopper.is_alive()
    assert outcome["shutdown"] is None
    assert not poller.is_alive()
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
    assert len(later) == AP_COUNT - WORKERS
    assert all("show clock" not in s.sent and s.disconnects == 0 for s in later)
