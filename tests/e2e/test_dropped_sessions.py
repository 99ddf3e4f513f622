"""APs whose SSH session the device drops: the AP fails at once with the reason, and the run goes
on without waiting out a dead session."""

from __future__ import annotations

import threading
import time

import pytest

from airtrace.lab import Fault, LabSetup
from airtrace.lab import faults as f

CLOSED = "Fail: Session closed by the device"
# The read timeout of "show version" in the per-AP poll.
SHOW_VERSION_TIMEOUT = 120


def _poll_in_thread(engine, rows, cmds, workflow, limit):
    """run_ap_poller on a thread of its own, given at most `limit` seconds; a run still going
    then is shut down so that it cannot outlive the test. Returns (results, seconds taken)."""
    outcome = {}
    started = time.monotonic()

    def run():
        outcome["results"] = engine.run_ap_poller(rows, "AP", cmds, workflow)
        outcome["seconds"] = time.monotonic() - started

    poller = threading.Thread(target=run, daemon=True)
    poller.start()
    poller.join(limit)
    if poller.is_alive():
        engine.shutdown()
        poller.join(30)
        pytest.fail(f"the run was still going after {limit} s")
    return outcome["results"], outcome["seconds"]


def _statuses_by_position(lab, rows, results):
    pairs = zip(rows, results, strict=True)
    return {lab.ap(row.name).position: status for row, (_, _, status) in pairs}


def test_image_download_with_an_ap_dropping_during_the_copy_does_not_wait_out_its_session(
    lab_factory, lab_engine
):
    lab = lab_factory(LabSetup(aps=3, seed=4, faults={1: Fault(f.DROP_DURING_COPY)}))
    engine, recorder = lab_engine(lab)
    rows = engine.fetch_full_ap_list()
    # A transfer that waited out the dead session would only give up after its hour; the run
    # ends within the limit, and the AP's reason is the closed session, not a timeout.
    results, _ = _poll_in_thread(engine, rows, [], "AP Image Download", limit=90)
    assert _statuses_by_position(lab, rows, results) == {0: "Success", 1: CLOSED, 2: "Success"}
    assert (engine.success, engine.failed) == (2, 1)


def _record_sends(sweep, monkeypatch):
    """The module's ConnectHandler wrapped, as a host may wrap it, to see what every session sends
    once it is open: (host, how, text) for each timing-based send and for each write to the
    channel, which every command of every kind of send goes through."""
    sends = []
    connect = sweep.ConnectHandler

    def recording_connect(**params):
        session = connect(**params)
        for how in ("send_command_timing", "write_channel"):
            setattr(session, how, _recorded(getattr(session, how), how, params["host"], sends))
        return session

    monkeypatch.setattr(sweep, "ConnectHandler", recording_connect)
    return sends


def _recorded(method, how, host, sends):
    def recorded(text, *args, **kwargs):
        sends.append((host, how, text))
        return method(text, *args, **kwargs)

    return recorded


@pytest.mark.slow
def test_a_show_command_dropped_by_the_device_is_sent_once_and_costs_one_read_timeout(
    lab_factory, lab_engine, sweep, monkeypatch
):
    lab = lab_factory(LabSetup(aps=2, seed=5, faults={0: Fault(f.DROP, on="show version")}))
    engine, _ = lab_engine(lab)
    rows = engine.fetch_full_ap_list()
    sends = _record_sends(sweep, monkeypatch)
    results, seconds = _poll_in_thread(
        engine, rows, ["show boot"], "AP Flash Checker", limit=3 * SHOW_VERSION_TIMEOUT
    )
    assert _statuses_by_position(lab, rows, results) == {0: CLOSED, 1: "Success"}
    dropped = next(ap.ip for ap in lab.aps if ap.position == 0)
    to_dropped = [(how, text) for host, how, text in sends if host == dropped]
    # The command was sent once and its prompt-based read ran out once; neither a second send
    # nor the timing-based fallback, each of which would wait again on the dead session, came.
    assert [text for _, text in to_dropped if text.strip() == "show version"] == ["show version\n"]
    assert [how for how, _ in to_dropped if how == "send_command_timing"] == []
    # The lab keeps no record of what it was sent, so the count of read timeouts is also bounded
    # by the time taken: a second one would need another full read timeout.
    assert SHOW_VERSION_TIMEOUT <= seconds < 2 * SHOW_VERSION_TIMEOUT
