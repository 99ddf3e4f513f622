"""`airtrace report` and `airtrace diff` as a user runs them on a history: the picture on the
console, as JSON, CSV and a page whose device text stays text in a real browser; the changes
between two runs; the errors that name the next step; and nothing written but what was asked."""

from __future__ import annotations

import csv
import json
from pathlib import Path

import pytest

from airtrace.cli.services.campaign import CHANGES
from tests.airtrace_runner import airtrace
from tests.cli.presentation.test_html_report import browser  # noqa: F401 (a fixture)
from tests.cli.services.test_campaign import DEVSHELL, OK, SWAP, UNCHECKED, record

SCRIPT = "<script>document.title='owned'</script>"


@pytest.fixture
def history(tmp_path):
    """A check, its retry, and the check a week before; an AP whose name holds markup."""
    week_before = record(
        tmp_path, "01/RUN1", "2026-12-01T10:00:00+01:00", [("A", "SA", SWAP), ("B", "SB", OK)]
    )
    check = record(
        tmp_path,
        "08/RUN1",
        "2026-12-08T10:00:00+01:00",
        [("A", "SA", OK), ("B", "SB", UNCHECKED, "timeout"), (SCRIPT, "", DEVSHELL)],
    )
    (tmp_path / "data" / check / "ap_list_recover_with_devshell.txt").write_text("10.1.0.60\n")
    retry = record(
        tmp_path,
        "08/RUN2",
        "2026-12-08T11:00:00+01:00",
        [("B", "SB", SWAP)],
        selection=f"retry of data/{check}: 1 of its 3 APs",
    )
    return tmp_path, week_before, check, retry


def folders(workdir):
    return sorted(p for p in workdir.rglob("*"))


def test_report_shows_the_last_check_with_its_retry_in_every_form(history, browser):  # noqa: F811
    workdir, _, check, retry = history
    before = folders(workdir)
    done = airtrace(workdir, "report", "--json")
    assert done.returncode == 0, done.stderr
    doc = json.loads(done.stdout)
    assert doc["run"]["runs"] == [check, retry]
    assert [(ap["name"], ap["group"], ap["run"]) for ap in doc["aps"]] == [
        ("A", OK, check),
        ("B", SWAP, retry),
        (SCRIPT, DEVSHELL, check),
    ]
    devshell_list = str(Path("data", check, "ap_list_recover_with_devshell.txt"))
    assert doc["run"]["group_lists"] == {DEVSHELL: [devshell_list]}
    assert folders(workdir) == before  # read only: no run folder, no file

    page, table = workdir / "out" / "campaign.html", workdir / "campaign.csv"
    text = airtrace(workdir, "report", check, retry, "--html", page, "--csv", table)
    assert text.returncode == 0, text.stderr
    lines = text.stdout.splitlines()
    assert f"runs: {check}, {retry}" in lines
    assert "3 APs: 3 checked, 2 susceptible." in lines
    assert f"  {DEVSHELL}: {devshell_list}" in lines
    assert f"    next: airtrace flash-check --from-list {devshell_list}" in lines
    with open(table, newline="", encoding="utf-8") as read:
        rows = list(csv.DictReader(read))
    assert [(r["name"], r["run"]) for r in rows] == [(a["name"], a["run"]) for a in doc["aps"]]

    html = page.read_text(encoding="utf-8")
    assert SCRIPT not in html and "&lt;script&gt;" in html
    browser.get(page.as_uri())
    assert browser.title != "owned"
    names = [
        cell.text
        for cell in browser.find_elements("css selector", "#ap-table tbody td:first-child")
    ]
    assert sorted(names) == sorted(["A", "B", SCRIPT])  # shown as text, never run


def test_diff_lists_each_kind_of_change_and_counts_them(history):
    workdir, week_before, check, _ = history
    done = airtrace(workdir, "diff", week_before, check, "--json")
    assert done.returncode == 0, done.stderr
    doc = json.loads(done.stdout)
    assert doc["run"]["counts"] == dict.fromkeys(CHANGES, 0) | {
        "recovered": 1,
        "newly not checked": 1,
        "added": 1,
    }
    assert [(c["kind"], c["name"]) for c in doc["aps"]] == [
        ("recovered", "A"),
        ("newly not checked", "B"),
        ("added", SCRIPT),
    ]
    text = airtrace(workdir, "diff", week_before, check)
    assert text.returncode == 0, text.stderr
    assert "recovered (1)" in text.stdout and "changed group" not in text.stdout
    last = f"{week_before} -> {check}: 1 recovered, 1 newly not checked, 1 added"
    assert text.stdout.splitlines()[-1] == last
    same = airtrace(workdir, "diff", check, check)
    assert same.returncode == 0 and same.stdout.splitlines()[-1].endswith(": no AP changed")


@pytest.mark.parametrize(
    ("args", "said"),
    [
        (("report",), "no flash check in the history yet: 'airtrace flash-check' makes one"),
        (("report", "2026/01/01/RUN9"), "no run 2026/01/01/RUN9 in the history ('airtrace runs'"),
        (("diff", "2026/01/01/RUN9", "RUN1"), "no run 2026/01/01/RUN9 in the history"),
    ],
)
def test_an_empty_history_or_unknown_run_is_told_with_the_next_step(tmp_path, args, said):
    done = airtrace(tmp_path, *args)
    assert done.returncode == 1 and said in done.stderr, done.stderr
    assert not (tmp_path / "data").exists() or not list((tmp_path / "data").glob("*/*/*/*"))
