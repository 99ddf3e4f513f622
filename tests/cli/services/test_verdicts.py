"""One verdict per AP: the console, the results files, --json, report.html and the text report
agree on every AP, against a lab whose faults leave some APs without the analysis's evidence."""

from __future__ import annotations

import json
import os
import re
import signal

import pytest

from airtrace.cli.services.verdicts import report_path
from airtrace.lab import Fault, LabSetup, recovery_group
from airtrace.lab import faults as f
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import RunningAirtrace, airtrace
from tests.cli.services.test_evidence import COMPLETE, record

RECOVERY = {
    1: "Recover with image partition swap",
    2: "Recover with devshell",
    3: "Safe state but AP has buggy image in the backup partition",
    4: "Image integrity check has failed for these APs",
}
# Every faulty AP would land in a recovery group if its log were read as it is.
FAULTS = {
    3: Fault(f.DROP, on="show boot"),  # group 3
    6: Fault(f.REFUSED_ENABLE),  # group 1
    9: Fault(f.CLOSED_PORT),  # group 1
    12: Fault(f.REJECT, on="show image integrity"),  # group 4
}
SETUP = LabSetup(aps=16, seed=4, faults=FAULTS)
NO_ACTION, NOT_CHECKED = "no action needed", "not checked"


@pytest.fixture(scope="module")
def lab(lab_factory):
    return lab_factory(SETUP)


@pytest.fixture
def workdir(tmp_path, lab):
    write_config_ini(lab.config_values(), tmp_path)
    return tmp_path


def expected_verdicts(lab, polled: set[str]) -> dict[str, str]:
    faulty = {lab.aps[p].name for p in FAULTS}
    verdicts = {}
    for ap in lab.aps:
        if ap.name in polled:
            group = recovery_group(ap)
            verdicts[ap.name] = (
                NOT_CHECKED if ap.name in faulty else RECOVERY[group] if group else NO_ACTION
            )
    return verdicts


def text_report(path: str) -> tuple[int, set[str]]:
    """The last report's "Total Susceptible APs" and every AP name its quick lines give."""
    text = open(path, encoding="utf-8").read()
    last = text[text.rindex("SUSCEPTIBILITY SUMMARY") :]
    total = int(re.search(r"Total Susceptible APs: (\d+)", last)[1])
    names = set(re.findall(r"^(\S+) \(\(", last, re.M))
    return total, names


def html_groups(path: str) -> dict[str, int]:
    """The group of every AP row of report.html, counted."""
    page = open(path, encoding="utf-8").read()
    counts: dict[str, int] = {}
    for group in re.findall(r'<tr[^>]* data-group="([^"]*)"', page):
        counts[group] = counts.get(group, 0) + 1
    return counts


def assert_outputs_agree(folder: str, console: str, verdicts: dict[str, str]) -> None:
    results = json.load(open(os.path.join(folder, "results.json"), encoding="utf-8"))
    assert {ap["name"]: ap["group"] for ap in results["aps"]} == verdicts
    susceptible = sum(g not in (NO_ACTION, NOT_CHECKED) for g in verdicts.values())
    unchecked = sum(g == NOT_CHECKED for g in verdicts.values())
    assert f"{len(verdicts) - unchecked} checked, {susceptible} susceptible" in console
    if susceptible:
        total, named = text_report(os.path.join(folder, f"Status_check_results_{_run(folder)}.log"))
        assert total == susceptible
        assert named == {n for n, g in verdicts.items() if g not in (NO_ACTION, NOT_CHECKED)}
    counts = html_groups(os.path.join(folder, "report.html"))
    assert counts == {g: list(verdicts.values()).count(g) for g in set(verdicts.values())}
    for ap in results["aps"]:  # no log of an AP that is not checked is left for the analysis
        assert ap["group"] != NOT_CHECKED or not ap["log"] or ap["log"].startswith("not_checked")


def _run(folder: str) -> str:
    return os.path.basename(os.path.normpath(folder))


@pytest.mark.slow  # the session dropped in "show boot" waits out netmiko's read timeout
def test_every_output_gives_each_ap_the_same_verdict(workdir, lab):
    done = airtrace(workdir, "flash-check", "--json", timeout=600)
    assert done.returncode == 3, done.stderr
    document = json.loads(done.stdout)
    folder = document["run"]["folder"]
    polled = {ap["name"] for ap in document["aps"]}
    verdicts = expected_verdicts(lab, polled)
    assert set(verdicts.values()) >= {RECOVERY[2], RECOVERY[3], RECOVERY[4], NO_ACTION, NOT_CHECKED}
    assert {ap["name"]: ap["group"] for ap in document["aps"]} == verdicts
    assert_outputs_agree(folder, done.stderr, verdicts)
    [rejected] = [ap for ap in document["aps"] if ap["name"] == lab.aps[12].name]
    assert (rejected["status"], rejected["reason"]) == ("failed", "command rejected")
    assert rejected["detail"].startswith("show image integrity: % Invalid input detected")

    # The analysis again, with and without the results file: the same verdicts.
    again = airtrace(workdir, "analyze", folder)
    assert again.returncode == 3, again.stderr
    assert_outputs_agree(folder, again.stdout, verdicts)
    os.rename(os.path.join(folder, "results.json"), os.path.join(workdir, "results.json"))
    report = os.path.join(folder, f"Status_check_results_{_run(folder)}.log")
    os.rename(report, os.path.join(workdir, "report.log"))
    os.symlink(os.path.join(workdir, "elsewhere.log"), report)  # planted: refused, not followed
    planted = airtrace(workdir, "analyze", folder)
    assert planted.returncode == 1 and "symbolic link" in planted.stderr
    assert not os.path.exists(os.path.join(workdir, "elsewhere.log"))
    os.replace(os.path.join(workdir, "report.log"), report)
    alone = airtrace(workdir, "analyze", folder)
    checked = {n: g for n, g in verdicts.items() if g != NOT_CHECKED}
    assert alone.returncode == 0, alone.stderr  # the logs set aside are no longer its APs
    assert_outputs_agree(folder, alone.stdout, checked)


def test_an_interrupted_flash_check_judges_what_finished(workdir, lab):
    commands = workdir / "slow-check.txt"
    commands.write_text("sleep_2\nshow version\nshow boot\nsleep_4\nshow image integrity\n"
                        "show filesystems\nshow flash syslogs\n")  # fmt: skip
    with RunningAirtrace(workdir, "flash-check", "--commands", commands) as run:
        assert run.wait_for_line(r"^\[\s*\d+/\d+\] ", timeout=120), run.output()
        run.process.send_signal(signal.SIGINT)
        assert run.process.wait(timeout=120) == 130, run.output()
        console = run.output()[0]
    folder = re.search(r"run folder: (\S+)", console)[1]
    results = json.load(open(os.path.join(folder, "results.json"), encoding="utf-8"))
    assert results["run"]["stopped"] == "interrupted"
    verdicts = {ap["name"]: ap["group"] for ap in results["aps"]}
    assert all(g == NOT_CHECKED for ap, g in zip(results["aps"], verdicts.values(), strict=True)
               if ap["status"] != "ok")  # fmt: skip
    assert NOT_CHECKED in verdicts.values()
    assert_outputs_agree(folder, console, verdicts)


def test_a_flash_check_without_its_evidence_is_refused_first(workdir, lab):
    partial = workdir / "partial.txt"
    partial.write_text("show version\nshow boot\n")
    refused = airtrace(workdir, "flash-check", "--commands", partial)
    assert refused.returncode == 2
    [line] = refused.stderr.splitlines()
    assert "show image integrity, show filesystems, show flash syslogs" in line
    assert not list(workdir.rglob("RUN*"))  # refused before any session

    assert airtrace(workdir, "inventory").returncode == 0
    allowed = airtrace(workdir, "flash-check", "--commands", partial, "--allow-partial",
                       "--ap", lab.aps[0].name, "--ap", lab.aps[2].name)  # fmt: skip
    assert allowed.returncode == 3, allowed.stderr
    assert "No AP was checked" in allowed.stdout
    folder = re.search(r"run folder: (\S+)", allowed.stdout)[1]
    results = json.load(open(os.path.join(folder, "results.json"), encoding="utf-8"))
    for ap in results["aps"]:
        assert (ap["status"], ap["group"]) == ("ok", NOT_CHECKED)
        assert (
            ap["reason"]
            == "no output of show image integrity, show filesystems, show flash syslogs"
        )


def test_commands_the_device_refuses_fail_the_poll(workdir, lab):
    inventory = airtrace(workdir, "inventory")
    assert inventory.returncode == 0, inventory.stderr
    commands = workdir / "commands.txt"
    commands.write_text("show boot\nshow bogus-thing\n")
    polled = airtrace(workdir, "poll", "--commands", commands, "--ap", lab.aps[0].name)
    assert polled.returncode == 3, polled.stderr
    assert "command rejected" in polled.stdout and "0 succeeded, 1 failed" in polled.stdout
    folder = re.search(r"run folder: (\S+)", polled.stdout)[1]
    [ap] = json.load(open(os.path.join(folder, "results.json"), encoding="utf-8"))["aps"]
    assert (ap["status"], ap["reason"]) == ("failed", "command rejected")
    assert ap["detail"] == "show bogus-thing: % Invalid input detected at '^' marker."

    wlc = airtrace(workdir, "wlc", "run", commands)
    assert wlc.returncode == 3, wlc.stderr
    assert "rejected by the controller: show bogus-thing: % Invalid input" in wlc.stdout


@pytest.mark.parametrize(
    "content", [{}, {"airtrace.log": "2026-12-15 [AP] show image integrity\n"}]
)
def test_analysing_a_folder_without_ap_logs_is_refused(tmp_path, content):
    folder = tmp_path / "work"
    folder.mkdir()
    for name, text in content.items():
        (folder / name).write_text(text)
    done = airtrace(tmp_path, "analyze", folder)
    assert done.returncode == 1
    [line] = done.stderr.splitlines()
    assert "no file in it holds an AP's run header" in line
    assert sorted(os.listdir(folder)) == sorted(content)


def test_a_log_whose_name_is_not_utf8_is_skipped_and_said(tmp_path):
    folder = tmp_path / "RUN7"
    folder.mkdir()
    (folder / "AP_AP-1.log").write_text(record(COMPLETE))
    (folder / "AP_AP-2.log").write_text(record({"show version": "x"}, name="AP-2", ip="10.0.0.2"))
    (folder / os.fsdecode(b"AP_\xff.log")).write_text(record(COMPLETE, "AP-3", "10.0.0.3"))
    done = airtrace(tmp_path, "analyze", folder)
    assert done.returncode == 3, done.stderr  # AP-2 lacks outputs
    assert "skipped b'AP_\\xff.log': its name is not UTF-8" in done.stdout
    results = json.load(open(folder / "results.json", encoding="utf-8"))
    assert [(ap["name"], ap["group"], ap["log"]) for ap in results["aps"]] == [
        ("AP-1", NO_ACTION, "AP_AP-1.log"),
        ("AP-2", NOT_CHECKED, "not_checked/AP_AP-2.log"),
    ]
    assert (folder / "report.html").is_file()
    assert "Total Susceptible APs: 0" in (folder / "Status_check_results_RUN7.log").read_text()


@pytest.mark.parametrize("given", [".", "RUN5/", "RUN5"])
def test_the_text_report_is_named_after_the_folder_as_given(tmp_path, monkeypatch, given):
    (tmp_path / "RUN5").mkdir()
    monkeypatch.chdir(tmp_path / "RUN5" if given == "." else tmp_path)
    # in the folder given, named after the folder it is
    assert os.path.samefile(os.path.dirname(report_path(given)) or ".", tmp_path / "RUN5")
    assert os.path.basename(report_path(given)) == "Status_check_results_RUN5.log"
