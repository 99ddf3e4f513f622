"""Device text made safe where people read it: escaped on the terminal, replaced in reports, and
CSV cells that a spreadsheet would run written as text; results.json keeps the exact text."""

from __future__ import annotations

import csv
import json

import pytest

from airtrace.cli.services.records import write_csv
from airtrace.cli.services.results import ApRecord, RunInfo, read_results, write_results
from airtrace.cli.services.safe_text import for_people_files, for_spreadsheet, for_terminal

BIDI_CONTROLS = "\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069\u200e\u200f\u061c"


@pytest.mark.parametrize(
    ("text", "shown"),
    [
        ("HQ-AP07", "HQ-AP07"),
        ("\x1b]0;owned\x07AP", r"\x1b]0;owned\x07AP"),  # retitles the terminal
        ("AP\x1b[2J", r"AP\x1b[2J"),  # clears the screen
        ("a\rb\tc\nd", r"a\rb\tc\nd"),  # inside a name, line breaks and tabs too
        ("\x00\x01\x1f\x7f", r"\x00\x01\x1f\x7f"),  # C0 and DEL
        ("\x80\x85\x9b\x9f", r"\x80\x85\x9b\x9f"),  # C1: NEL, CSI
        (BIDI_CONTROLS, "".join(f"\\u{ord(c):04x}" for c in BIDI_CONTROLS)),
        ("gat\u202e=1+2", r"gat\u202e=1+2"),
        # What is not a control stays: letters, no-break space, emoji, a backslash of its own.
        ("Ünï 東京\u00a0✓ C:\\x1b \u200b", "Ünï 東京\u00a0✓ C:\\x1b \u200b"),
    ],
)
def test_the_terminal_sees_every_control_as_an_escape(text, shown):
    assert for_terminal(text) == shown


def test_line_breaks_stay_only_when_asked_for():
    assert for_terminal("one\ntwo\r\x1b", keep_line_breaks=True) == "one\ntwo\\r\\x1b"
    assert for_terminal("one\ntwo") == "one\\ntwo"


@pytest.mark.parametrize(
    ("text", "written"),
    [
        ("AP 7: Success\r\n\tindented\n", "AP 7: Success\r\n\tindented\n"),  # layout stays
        ("AP\x1b[2J\x07\x00\x7f", "AP\ufffd[2J\ufffd\ufffd\ufffd"),
        ("\x85\x9b" + BIDI_CONTROLS, "\ufffd" * (2 + len(BIDI_CONTROLS))),
        ("Ünï ✓ \\x1b", "Ünï ✓ \\x1b"),
    ],
)
def test_files_for_people_get_a_replacement_character(text, written):
    assert for_people_files(text) == written
    # The text report is handled as bytes: UTF-8, and bytes that are not UTF-8 stay as they are.
    assert for_people_files(text.encode() + b"\xff\xc3") == written.encode() + b"\xff\xc3"


@pytest.mark.parametrize(
    ("cell", "written"),
    [
        ("=1+2", "'=1+2"),
        ('=HYPERLINK("http://x","y")', '\'=HYPERLINK("http://x","y")'),
        ("+1", "'+1"),
        ("-1+2", "'-1+2"),
        ("@SUM(A1)", "'@SUM(A1)"),
        ("\t=1", "'\t=1"),
        ("\r=1", "'\r=1"),
        ("HQ-AP07", "HQ-AP07"),
        ("", ""),
        ("1=2", "1=2"),
        (" =1", " =1"),
        ("'=1", "'=1"),
    ],
)
def test_a_cell_that_would_run_as_a_formula_is_written_as_text(cell, written):
    assert for_spreadsheet(cell) == written


def _csv_rows(path):
    with open(path, encoding="utf-8", newline="") as table:
        return list(csv.reader(table))


def test_csv_option_writes_formulas_as_text_and_numbers_as_numbers(tmp_path):
    records = [{"name": "=cmd|' /C calc'!A0", "site_tag": "@tag", "free": -1.5, "count": -3}]
    write_csv(tmp_path / "aps.csv", records, ["name", "site_tag", "free", "count", "model"])
    assert _csv_rows(tmp_path / "aps.csv")[1] == ["'=cmd|' /C calc'!A0", "'@tag", "-1.50", "-3", ""]


def test_results_csv_writes_formulas_as_text_and_results_json_keeps_the_exact_text(tmp_path):
    run = RunInfo("data/RUN1", "10.0.0.5", "airtrace poll", "t0", "t1", "all 1 APs")
    hostile = ApRecord(
        "=\x1b]0;owned\x07\u202eAP-1",
        "10.1.0.1",
        "+C9130",
        "-tag\x1b[2J",
        "failed",
        "@reason",
        "Fail: \n\nPattern not detected",
    )
    write_results(tmp_path, run, [hostile])
    header, row = _csv_rows(tmp_path / "results.csv")
    assert dict(zip(header, row, strict=True)) == {
        "name": "'=\x1b]0;owned\x07\u202eAP-1",
        "address": "10.1.0.1",
        "model": "'+C9130",
        "site_tag": "'-tag\x1b[2J",
        "status": "failed",
        "reason": "'@reason",
        "detail": "Fail: \n\nPattern not detected",
        "started": "",
        "finished": "",
        "log": "",
        "group": "",
        "controller": "",
    }
    assert json.loads((tmp_path / "results.json").read_text("utf-8"))["aps"][0]["name"] == (
        hostile.name
    )
    assert read_results(tmp_path) == (run, [hostile])
