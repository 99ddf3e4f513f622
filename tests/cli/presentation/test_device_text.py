"""Device text on the terminal and in airtrace.log: a hostile fleet's names and tags are shown
escaped, the CSV writes its formulas as text, and results.json keeps them exact."""

from __future__ import annotations

import csv
import dataclasses
import io
import json
import re
from pathlib import Path
from types import SimpleNamespace

import pytest
from rich.console import Console
from rich.table import Table
from rich.text import Text

from airtrace.cli.host.engine_loading import LogSink
from airtrace.cli.presentation.display import LiveDisplay
from airtrace.cli.presentation.safe_console import SafeConsole
from airtrace.cli.services.run_status import RunStatus
from airtrace.lab import Fault, LabSetup, build_fleet
from airtrace.lab import faults as f
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import airtrace

# What a terminal must never receive from a device: escape sequences, C1 controls, a carriage
# return that rewrites a line, bidirectional overrides.
RAW = re.compile("[\x00-\x09\x0b-\x1f\x7f-\x9f\u202a-\u202e\u2066-\u2069\u200e\u200f\u061c]")

# A site whose tag starts a formula and reverses what follows it; its APs' names start a formula,
# retitle the terminal, erase their own line and reverse the rest. The other site's tag clears
# the screen (the controller lists it; a tag with a control character cannot be selected).
TAG = "=1+2\u202egat"
NAME_PREFIX = "=\x1b]0;owned\x07\x1b[2K\u202eAP"
CLEARING_TAG = "-\x1b[2Jclear"
HOSTILE = LabSetup(aps=6, seed=5, sites=((TAG, NAME_PREFIX), (CLEARING_TAG, "@\x1b[2J")))


def _escaped(text: str) -> str:
    return text.encode("unicode_escape").decode("ascii")


def test_the_console_prints_strings_tables_and_texts_as_text():
    name = "=\x1b]0;owned\x07\u202eAP [/red] :warning: 10.0.0.1 True\r\tx"
    shown = r"=\x1b]0;owned\x07\u202eAP [/red] :warning: 10.0.0.1 True\r\tx"
    colours = SafeConsole(file=io.StringIO(), force_terminal=True, color_system="truecolor")
    colours.print(name)
    # Nothing highlighted (no colour for the address, the number, True), no markup, no emoji.
    assert colours.file.getvalue() == shown + "\n"

    table = Table(title=f"title {name}")
    table.add_column("AP")
    table.add_row(name)
    table.add_row(Text(name))  # built elsewhere from device text (rich drops \a and \r itself)
    console = SafeConsole(file=io.StringIO(), force_terminal=True, width=200, color_system=None)
    console.print(table)
    lines = console.file.getvalue().splitlines()
    assert not any(RAW.search(line) for line in lines)
    assert r"title =\x1b]0;owned\x07\u202eAP" in lines[0] and shown in lines[5]
    assert r"=\x1b]0;owned\u202eAP [/red] :warning: 10.0.0.1 True" in lines[6]


def test_messages_of_several_lines_keep_their_line_breaks():
    console = SafeConsole(file=io.StringIO())
    console.print("first\nsecond\x1b[2K")
    assert console.file.getvalue() == "first\nsecond\\x1b[2K\n"


def test_live_view_and_plain_lines_keep_each_ap_on_one_escaped_line():
    rows = [
        SimpleNamespace(ip="10.1.0.1", name="AP\x1b[1A\x1b[2K", model="C9130\r"),
        SimpleNamespace(ip="10.1.0.2", name="AP\nfake ok", model="C9136\u202e"),
    ]
    status = RunStatus(rows, reason_of=lambda ip, text: "timed out\x1b[8m")
    for n, row in enumerate(rows, 1):
        status.on_log(f"[AP] ({n}) Connecting {row.ip} ({row.name}) {row.model} ...")
    terminal = Console(
        file=io.StringIO(), force_terminal=True, width=100, height=20, color_system=None
    )
    live = LiveDisplay(terminal, status, "AP Flash Checker")
    terminal.print(live)  # the live view: the two APs in flight
    pipe = Console(file=io.StringIO(), width=100)
    with LiveDisplay(pipe, status, "AP Flash Checker") as plain:
        plain.ap_update(0, "10.1.0.1", "C9130\r", "Fail: timed out", rows[0].name)
        plain.ap_update(1, "10.1.0.2", "C9136\u202e", "Success", rows[1].name)
    terminal.print(live)  # the latest results
    for shown in (terminal.file.getvalue(), pipe.file.getvalue()):
        assert not RAW.search(shown.replace("\n", ""))
        assert "fake ok" not in shown.splitlines()[0]
    lines = pipe.file.getvalue().splitlines()
    assert len(lines) == 2
    assert r"AP\x1b[1A\x1b[2K" in lines[0] and r"C9130\r" in lines[0]
    assert r"timed out\x1b[8m" in lines[0]
    assert r"AP\nfake ok" in lines[1] and lines[1].endswith("ok")


def test_log_lines_are_escaped_and_clean_lines_kept_byte_for_byte(tmp_path):
    log = tmp_path / "airtrace.log"
    sink = LogSink(log)
    sink("[AP] (1) Connecting 10.1.0.1 (HQ-AP07) C9130AXI-B ...\n\nünï ✓")
    sink("[RESULT] AP\x1b[2J\u202e 10.1.0.2 timed out: Fail:\rx\x85y\n\tz")
    stamp = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} "
    lines = log.read_text(encoding="utf-8").split("\n")
    assert all(re.match(stamp, line) for line in lines[:-1]) and lines[-1] == ""
    assert [re.sub(f"^{stamp}", "", line) for line in lines[:-1]] == [
        "[AP] (1) Connecting 10.1.0.1 (HQ-AP07) C9130AXI-B ...",
        "",
        "ünï ✓",
        r"[RESULT] AP\x1b[2J\u202e 10.1.0.2 timed out: Fail:\rx\x85y",
        r"\tz",
    ]


@pytest.fixture(scope="module")
def hostile_lab(lab_factory):
    """The hostile fleet, with the first AP of the hostile site behind a closed port."""
    site = [ap.position for ap in build_fleet(HOSTILE).aps if ap.site_tag == TAG]
    assert len(site) >= 2, "the seed must put several APs at the hostile site"
    return lab_factory(dataclasses.replace(HOSTILE, faults={site[0]: Fault(f.CLOSED_PORT)}))


@pytest.fixture
def workdir(tmp_path, hostile_lab):
    write_config_ini(hostile_lab.config_values(), tmp_path)
    return tmp_path


def test_a_hostile_fleet_is_shown_escaped_and_written_exact_where_programs_read(
    workdir, hostile_lab
):
    site = [ap for ap in hostile_lab.aps if ap.site_tag == TAG]
    failing = site[0]

    tags = airtrace(workdir, "select", "--list-tags")
    assert tags.returncode == 0, tags.stderr
    assert _escaped(TAG) in tags.stdout and _escaped(CLEARING_TAG) in tags.stdout

    inventory = airtrace(workdir, "inventory", "--json", "--csv", workdir / "aps.csv")
    assert inventory.returncode == 0, inventory.stderr
    listed = json.loads(inventory.stdout)["aps"]
    assert [ap["name"] for ap in listed] == [ap.name for ap in hostile_lab.aps]
    with open(workdir / "aps.csv", encoding="utf-8", newline="") as table:
        assert [row["name"] for row in csv.DictReader(table)] == [
            "'" + ap.name if ap.name[0] in "=@" else ap.name for ap in hostile_lab.aps
        ]

    run = airtrace(workdir, "--verbose", "flash-check", "--site-tag", TAG)
    assert run.returncode == 3, run.stderr  # the AP behind the closed port was not checked
    log = (workdir / "airtrace.log").read_text(encoding="utf-8")
    for shown in (tags.stdout, inventory.stderr, run.stdout, run.stderr, log):
        assert not RAW.search(shown.replace("\n", ""))
    # Each AP polled on its own line, the failure visible; its full text in the log.
    lines = run.stdout.splitlines()
    for ap in site:
        assert any(line.startswith("[") and _escaped(ap.name) in line for line in lines)
    failure = next(line for line in lines if _escaped(failing.name) in line and "/" in line)
    assert failure.endswith("port closed")
    assert f"[RESULT] {_escaped(failing.name)} {failing.ip} port closed" in log
    assert f"({_escaped(site[1].name)})" in log  # the engine's own lines about the AP

    folder = Path(next(x for x in lines if x.startswith("run folder: ")).split(": ", 1)[1])
    records = json.loads((folder / "results.json").read_text(encoding="utf-8"))["aps"]
    assert [(r["name"], r["site_tag"]) for r in records] == [(ap.name, TAG) for ap in site]
    with open(folder / "results.csv", encoding="utf-8", newline="") as table:
        written = [(r["name"], r["site_tag"]) for r in csv.DictReader(table)]
    assert written == [("'" + ap.name, "'" + TAG) for ap in site]
    # The text report, read by people: the device text replaced, the names still there.
    report = next(folder.glob("Status_check_results_*.log")).read_text(encoding="utf-8")
    assert not RAW.search(report.replace("\n", "")) and "\ufffd" in report
