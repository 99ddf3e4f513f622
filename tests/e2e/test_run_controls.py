"""Runs steered by the run controls, against the lab: sessions open at once, command timeouts,
sessions closed by the device, refused logins, failure limits, and results saved as the run
goes (a `kill -9` keeps what had finished)."""

from __future__ import annotations

import json
import re
import signal
import time
from datetime import datetime
from pathlib import Path

import pytest

from airtrace.cli.services.run_controls import LOGINS_FAILING
from airtrace.lab import Fault, LabSetup
from airtrace.lab import faults as f
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import RunningAirtrace, airtrace


def _results(workdir: Path) -> dict:
    [path] = list((workdir / "data").glob("*/*/*/RUN*/results.json"))
    return json.loads(path.read_text(encoding="utf-8"))


def _most_at_once(records: list[dict]) -> int:
    """The most APs in progress at one moment, from their start and end times (an AP that ends
    in the second another begins is counted as ended first)."""
    moments = []
    for r in records:
        began, ended = (datetime.fromisoformat(r[key]) for key in ("started", "finished"))
        moments += [(began, 1), (ended, -1)]
    most = now = 0
    for _, step in sorted(moments):
        now += step
        most = max(most, now)
    return most


def test_workers_command_timeout_closed_sessions_and_refused_logins(lab_factory, tmp_path):
    # Without the controls the hung AP alone holds the run 6 minutes (two reads of 180 s) and
    # the dropped one 3; the subprocess's bound below fails the test then.
    lab = lab_factory(
        LabSetup(
            aps=10,
            seed=21,
            faults={
                1: Fault(f.REFUSED_LOGIN),
                3: Fault(f.HANG, on="show boot"),
                4: Fault(f.DROP, on="show boot"),
            },
        )
    )
    write_config_ini(lab.config_values(), tmp_path)
    commands = tmp_path / "boot.txt"
    commands.write_text("show boot\nshow filesystems\n", encoding="utf-8")
    options = ("--workers", "2", "--command-timeout", "5")
    done = airtrace(tmp_path, "poll", "--commands", commands, *options, timeout=150)
    assert done.returncode == 3, done.stdout + done.stderr
    records = _results(tmp_path)["aps"]
    assert _most_at_once(records) <= 2
    reasons = {r["address"]: (r["status"], r["reason"]) for r in records}
    expected = {ap.ip: ("ok", "") for ap in lab.aps}
    expected[lab.aps[1].ip] = ("failed", "authentication failed")
    expected[lab.aps[3].ip] = ("failed", "timed out")
    expected[lab.aps[4].ip] = ("failed", "session closed by device")
    assert reasons == expected
    refused = next(r for r in records if r["address"] == lab.aps[1].ip)
    assert refused["detail"] == "Fail: Connection retries exhausted (authentication failed)"

    # The engine tries each login three times; the refused AP was contacted once.
    log = (tmp_path / "airtrace.log").read_text(encoding="utf-8")
    attempts = re.findall(rf"\[CONNECT\] {re.escape(lab.aps[1].ip)} login failed .*", log)
    assert len(attempts) == 3
    assert sum("LoginNotTried" not in line for line in attempts) == 1


# (faults by position, options, statuses and reasons expected) with one AP at a time, so that
# the APs are begun in the order of the selection.
LIMITS = {
    "failing logins": (
        dict.fromkeys(range(6), Fault(f.REFUSED_LOGIN)),
        ("--max-auth-failures", "2"),
        [("failed", "authentication failed")] * 2 + [("not_polled", LOGINS_FAILING)] * 4,
    ),
    "failure limit": (
        {0: Fault(f.CLOSED_PORT), 2: Fault(f.REFUSED_ENABLE)},
        ("--max-failures", "2"),
        [
            ("failed", "port closed"),
            ("ok", ""),
            ("failed", "enable refused (check [AP] ap_enable)"),
        ]
        + [("not_polled", "stopped after 2 failures")] * 3,
    ),
}


@pytest.mark.parametrize("faults, options, expected", LIMITS.values(), ids=LIMITS.keys())
def test_a_run_stops_taking_aps_at_its_limit(lab_factory, tmp_path, faults, options, expected):
    lab = lab_factory(LabSetup(aps=6, seed=21, faults=faults))
    write_config_ini(lab.config_values(), tmp_path)
    commands = tmp_path / "filesystems.txt"
    commands.write_text("show filesystems\n", encoding="utf-8")
    done = airtrace(tmp_path, "poll", "--commands", commands, "--workers", "1", *options)
    assert done.returncode == 3, done.stdout + done.stderr
    results = _results(tmp_path)
    assert [(r["status"], r["reason"]) for r in results["aps"]] == expected
    assert results["run"]["stopped"] == expected[-1][1]
    assert "no further AP was begun" in done.stdout
    # An AP never begun was never logged in to.
    logged_in = {p.name for p in Path(results["run"]["folder"]).glob("AP_*.log")}
    assert len(logged_in) == sum(status == "ok" for status, _ in expected)


def test_a_refused_controller_login_is_tried_once_and_named(lab_factory, tmp_path):
    lab = lab_factory(LabSetup(aps=2, seed=21))
    values = lab.config_values()
    values["WLC"] = {**values["WLC"], "wlc_pasw": "not-the-password"}
    write_config_ini(values, tmp_path)
    done = airtrace(tmp_path, "inventory", timeout=120)
    assert done.returncode == 1
    user = values["WLC"]["wlc_user"]
    assert done.stderr == (
        f"airtrace: authentication failed for {user} at {lab.wlc_ip} "
        "(check [WLC] wlc_user / wlc_pasw)\n"
    )
    log = (tmp_path / "airtrace.log").read_text(encoding="utf-8")
    contacted = [line for line in log.splitlines() if "login failed" in line]
    assert len(contacted) == 3 and sum("LoginNotTried" not in line for line in contacted) == 1


def test_kill_9_keeps_every_ap_that_had_finished(lab_factory, tmp_path):
    lab = lab_factory(LabSetup(aps=8, seed=21))
    write_config_ini(lab.config_values(), tmp_path)
    commands = tmp_path / "slow.txt"
    commands.write_text("show filesystems\n", encoding="utf-8")
    # One AP at a time, each a few seconds: the results file is rewritten as they finish.
    args = ("poll", "--commands", commands, "--workers", "1")
    with RunningAirtrace(tmp_path, *args) as run:
        assert run.wait_for_line(r"^\[\s*3/8\] ", timeout=120), run.output()
        deadline = time.monotonic() + 10
        finished: list[dict] = []
        while len(finished) < 3 and time.monotonic() < deadline:
            time.sleep(0.2)
            try:
                finished = [r for r in _results(tmp_path)["aps"] if r["status"] == "ok"]
            except (ValueError, FileNotFoundError):
                finished = []
        run.process.send_signal(signal.SIGKILL)
        run.finish(timeout=30)
    results = _results(tmp_path)  # whole: each save replaced the file at once
    assert len(results["aps"]) == 8
    assert len([r for r in results["aps"] if r["status"] == "ok"]) >= 3
    assert results["run"]["stopped"] == "unfinished"
