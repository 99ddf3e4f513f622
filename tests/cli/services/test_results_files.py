"""results.json and results.csv: the whole record of a run, replaced whole."""

from __future__ import annotations

import csv
import json

import pytest

from airtrace.cli.services.results import ApRecord, RunInfo, read_results, write_results

RUN = RunInfo(
    folder="data/2026/12/15/RUN3",
    controller="10.0.0.5",
    command="airtrace flash-check --site-tag HQ",
    started="2026-12-15T11:40:33+01:00",
    finished="2026-12-15T11:42:10+01:00",
    selection="3 of 40 APs carry site tag HQ",
)
RECORDS = [
    ApRecord(
        "AP-1",
        "10.1.0.1",
        "C9130AXI-B",
        "HQ",
        "ok",
        "",
        "Success",
        "t1",
        "t2",
        "AP_AP-1.log",
        "no action needed",
    ),
    ApRecord(
        'AP 2,"x"',
        "10.1.0.2",
        "C9136I-B",
        "HQ",
        "failed",
        "timed out",
        "Fail: \n\nPattern not detected",
        "t1",
        "t3",
        "",
        "not checked",
    ),
    ApRecord("AP-3", "10.1.0.3", "C9136I-B", "HQ", "not_polled", "interrupted"),
]


def test_results_round_trip_and_csv_columns(tmp_path):
    folder = tmp_path / "data" / "RUN1"  # its folders are made too
    path = write_results(folder, RUN, RECORDS)
    document = json.loads(path.read_text(encoding="utf-8"))
    assert list(document) == ["run", "aps"]
    assert document["run"] == {
        "folder": RUN.folder,
        "controller": "10.0.0.5",
        "command": RUN.command,
        "started": RUN.started,
        "finished": RUN.finished,
        "selection": RUN.selection,
        "stopped": "",
    }
    assert list(document["aps"][0]) == [
        "name",
        "address",
        "model",
        "site_tag",
        "status",
        "reason",
        "detail",
        "started",
        "finished",
        "log",
        "group",
        "controller",  # last: a fleet's combined results name each AP's controller
    ]
    assert read_results(folder) == (RUN, RECORDS)
    with open(folder / "results.csv", encoding="utf-8", newline="") as table:
        rows = list(csv.DictReader(table))
    assert [r["name"] for r in rows] == [r.name for r in RECORDS]
    assert rows[1]["detail"] == RECORDS[1].detail  # quoted, line feeds kept


def test_results_are_replaced_whole(tmp_path):
    write_results(tmp_path, RUN, RECORDS)
    write_results(tmp_path, RUN, RECORDS[:1])
    assert read_results(tmp_path)[1] == RECORDS[:1]
    assert sorted(p.name for p in tmp_path.iterdir()) == ["results.csv", "results.json"]


RUN_TEXT = '"run": {"folder": "f", "controller": "c", "command": "x", "started": "s"}'


@pytest.mark.parametrize(
    ("text", "problem"),
    [
        ('{"aps": []}', '"run" is not an object'),
        ("[]", '"run" is not an object'),
        ('{"run": [], "aps": []}', '"run" is not an object'),
        ("{" + RUN_TEXT + ', "aps": {}}', '"aps" is not a list of AP records'),
        ("{" + RUN_TEXT + "}", '"aps" is not a list of AP records'),
        ("{" + RUN_TEXT + ', "aps": ["AP-1"]}', '"ap" is not an object'),
        ("{" + RUN_TEXT + ', "aps": [{"name": "n", "address": "a"}]}', '"model" of ap is missing'),
        (
            "{" + RUN_TEXT + ', "aps": [{"name": "n", "address": "a", "model": 7}]}',
            '"model" of ap is not a text',
        ),
        (
            '{"run": {"folder": "f", "controller": "c", "command": "x"}}',
            '"started" of run is missing',
        ),
        ("{" + RUN_TEXT[:-1] + ', "stopped": null}, "aps": []}', '"stopped" of run is not a text'),
        ('{"run": ', "Expecting value: line 1 column 9 (char 8)"),
    ],
)
def test_a_file_that_is_no_results_file(tmp_path, text, problem):
    (tmp_path / "results.json").write_text(text, encoding="utf-8")
    with pytest.raises(ValueError) as raised:
        read_results(tmp_path)
    path = tmp_path / "results.json"
    assert str(raised.value) == f"{path} is not a results file of airtrace: {problem}"
