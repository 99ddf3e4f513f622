"""The `airtrace` command line run as a user runs it, against the lab (same namespace)."""

from __future__ import annotations

import json
import os
import re
import signal
import time

import pytest

from airtrace.lab import Fault, LabSetup
from airtrace.lab import faults as f
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import RunningAirtrace, airtrace


@pytest.fixture(scope="module")
def lab(lab_factory):
    return lab_factory(LabSetup(aps=12, seed=4, faults={3: Fault(f.CLOSED_PORT)}))


@pytest.fixture
def workdir(tmp_path, lab):
    write_config_ini(lab.config_values(), tmp_path)
    return tmp_path


def test_config_round_trip_keeps_secrets_off_the_command_line(tmp_path):
    done = airtrace(tmp_path, "config", "set", "WLC", "wlc_pasw", stdin="s3cret-pw\n")
    assert done.returncode == 0, done.stderr
    assert "s3cret-pw" not in done.stdout
    stored = (tmp_path / "confd" / "config.ini").read_text(encoding="utf-8")
    assert "wlc_pasw = ENC::" in stored and "s3cret-pw" not in stored

    assert airtrace(tmp_path, "config", "set", "WLC", "wlc_ip", "10.9.8.7").returncode == 0
    shown = airtrace(tmp_path, "config", "show")
    assert shown.returncode == 0
    assert "10.9.8.7" in shown.stdout and "********" in shown.stdout
    assert "s3cret-pw" not in shown.stdout

    refused = airtrace(tmp_path, "config", "set", "AP", "ap_enable", "plain-secret")
    assert refused.returncode == 1
    assert "never from the command line" in refused.stderr
    assert "Traceback" not in refused.stderr


def test_config_import_of_a_legacy_file(tmp_path):
    legacy = tmp_path / "old-settings.txt"
    legacy.write_text("# old tool\nWlcIpaddr: 10.1.1.1\nap_user = admin\nap_pasw: pw1\n")
    done = airtrace(tmp_path, "config", "import", str(legacy))
    assert done.returncode == 0, done.stderr
    stored = (tmp_path / "confd" / "config.ini").read_text(encoding="utf-8")
    assert "wlc_ip = 10.1.1.1" in stored and "ap_user = admin" in stored
    assert "ap_pasw = ENC::" in stored


def _summary(stdout: str) -> str:
    return stdout[stdout.index("Flash check summary") :].rsplit("Report:", 1)[0]


def test_inventory_selection_flash_check_and_analysis(workdir, lab):
    inventory = airtrace(workdir, "inventory")
    assert inventory.returncode == 0, inventory.stderr
    assert f"{len(lab.aps)} APs" in inventory.stdout

    tag = lab.aps[0].site_tag
    selected = airtrace(workdir, "select", "--site-tag", tag)
    assert selected.returncode == 0, selected.stderr
    carrying = sum(ap.site_tag == tag for ap in lab.aps)
    assert f"{carrying} of {len(lab.aps)} APs carry site tag {tag}" in selected.stdout

    check = airtrace(workdir, "flash-check")
    assert check.returncode == 3, check.stderr  # the AP with the closed port was not checked
    assert "port closed" in check.stdout and "Connection retries exhausted" not in check.stdout
    assert "Flash check summary" in check.stdout
    assert "Report:" in check.stdout
    report = check.stdout.rsplit("Report:", 1)[1].split()[0]
    run_folder = os.path.dirname(report)
    results = json.loads(open(os.path.join(run_folder, "results.json"), encoding="utf-8").read())
    closed = lab.aps[3]
    [record] = [r for r in results["aps"] if r["address"] == closed.ip]
    assert (record["status"], record["reason"], record["group"]) == (
        "failed",
        "port closed",
        "not checked",
    )
    assert "not checked" in _summary(check.stdout)

    # The analysis again, twice: its own report in the folder is no AP, the summary stays.
    first = airtrace(workdir, "analyze", run_folder)
    second = airtrace(workdir, "analyze", run_folder)
    assert first.returncode == second.returncode == 3, first.stderr + second.stderr
    assert _summary(first.stdout) == _summary(second.stdout) == _summary(check.stdout)

    # A folder without results file: every AP log counts, the reports never do.
    os.rename(os.path.join(run_folder, "results.json"), os.path.join(workdir, "aside.json"))
    first = airtrace(workdir, "analyze", run_folder)
    second = airtrace(workdir, "analyze", run_folder)
    assert first.returncode == second.returncode == 0, first.stderr + second.stderr
    assert _summary(first.stdout) == _summary(second.stdout)
    checked = sum(r["status"] == "ok" for r in results["aps"])
    assert f"{checked} APs: {checked} checked" in first.stdout


def test_verbose_shows_the_engine_lines_and_ends(workdir, lab):
    done = airtrace(workdir, "--verbose", "inventory", timeout=60)
    assert done.returncode == 0, done.stderr
    assert "[WLC] fetch_full_ap_list() starting..." in done.stdout
    assert f"{len(lab.aps)} APs" in done.stdout

    commands = workdir / "commands.txt"
    commands.write_text("show boot\n", encoding="utf-8")
    name = lab.aps[0].name
    polled = airtrace(workdir, "--verbose", "poll", "--commands", str(commands), "--ap", name,
                      timeout=60)  # fmt: skip
    assert polled.returncode == 0, polled.stderr
    assert f"| {name:<15} | show boot" in polled.stdout  # the engine's line before the command

    logged = (workdir / "airtrace.log").read_text(encoding="utf-8").splitlines()
    assert any(line.endswith(" [WLC] fetch_full_ap_list() starting...") for line in logged)
    assert all(re.match(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} ", line) for line in logged)


@pytest.mark.parametrize(
    ("setup", "args", "message"),
    [
        ({"wlc_ip": ""}, ["inventory"], "Missing WLC IP in config.ini ([WLC] wlc_ip)"),
        ({"wlc_ip": "127.250.0.1"}, ["inventory"], "WLC 127.250.0.1 unreachable on port 22"),
        (
            {},
            ["select", "--site-tag", "no-such-tag"],
            "'no-such-tag' Site Tag Name Does not exists",
        ),
        ({}, ["analyze", "no-such-folder"], "no-such-folder"),
    ],
    ids=["missing-address", "closed-port", "unknown-tag", "missing-folder"],
)
def test_expected_failures_end_with_one_line(workdir, lab, setup, args, message):
    values = lab.config_values()
    values["WLC"].update(setup)
    write_config_ini(values, workdir)
    done = airtrace(workdir, *args)
    assert done.returncode == 1
    assert message in done.stderr
    assert "Traceback" not in done.stderr
    assert len(done.stderr.strip().splitlines()) == 1


def test_analyze_of_a_folder_without_logs(tmp_path):
    empty = tmp_path / "RUN1"
    empty.mkdir()
    done = airtrace(tmp_path, "analyze", str(empty))
    assert done.returncode == 1
    assert str(empty) in done.stderr and "Traceback" not in done.stderr


# The line of a finished AP in plain output: "[   1/12] NAME ...".
FIRST_RESULT = r"^\[\s*1/12\] "


# Signals sent to a running poll, 0.05 s apart, and the exit code: the first one decides.
STOP_SIGNALS = {
    "ctrl-c": ([signal.SIGINT], 130),
    "sigterm": ([signal.SIGTERM], 143),
    "sighup": ([signal.SIGHUP], 129),
    "ctrl-c then sigterm during the shutdown": ([signal.SIGINT, signal.SIGTERM], 130),
}


@pytest.mark.parametrize("signals, code", STOP_SIGNALS.values(), ids=STOP_SIGNALS.keys())
def test_a_signal_during_a_poll_shuts_the_engine_down(workdir, lab, signals, code):
    commands = workdir / "slow.txt"
    # About 15 s a healthy AP; the AP behind the closed port gives up after its connection
    # attempts, so its line comes while the others are still being polled. Four at a time:
    # the rest wait their turn when the signal comes, and must never be logged in to.
    commands.write_text("sleep_3\nshow boot\n" * 5)
    with RunningAirtrace(workdir, "poll", "--commands", commands, "--workers", "4") as run:
        assert run.wait_for_line(FIRST_RESULT, timeout=120), run.output()
        for number in signals:
            run.process.send_signal(number)
            time.sleep(0.05)
        out, err = run.finish(timeout=30)  # the run ends: a hang fails here
    assert run.process.returncode == code, err
    assert "interrupted: the engine was shut down" in out
    assert "polled" in out and "not finished" in out
    [results] = list((workdir / "data").glob("*/*/*/RUN*/results.json"))
    records = json.loads(results.read_text(encoding="utf-8"))["aps"]
    assert len(records) == 12  # every AP asked for, in the order of the selection
    assert [r["address"] for r in records] == [ap.ip for ap in lab.aps]
    unfinished = [r for r in records if r["status"] == "not_polled"]
    assert unfinished and all(r["reason"] == "interrupted" for r in unfinished)
    # The healthy APs begun before the signal were still in their waits: none ran to its end;
    # no other AP was logged in to (an AP's log is written once it is logged in).
    assert not [r["address"] for r in records if r["status"] == "ok"]
    logged_in = {p.name for p in results.parent.glob("AP_*.log")}
    assert 0 < len(logged_in) <= 4, logged_in
