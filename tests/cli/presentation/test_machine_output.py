"""Output for programs (`--json`, `--csv`), `--version`, and what a run prints, against the lab."""

from __future__ import annotations

import csv
import json
import re
import sys
from pathlib import Path

import pytest

from airtrace.cli.presentation.output import ROW_FIELDS
from airtrace.cli.services.records import write_csv
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import airtrace


@pytest.fixture
def workdir(tmp_path, cli_lab):
    write_config_ini(cli_lab.config_values(), tmp_path)
    return tmp_path


def test_inventory_json_is_all_of_stdout_and_csv_holds_the_same_records(workdir, cli_lab):
    done = airtrace(workdir, "inventory", "--json", "--csv", str(workdir / "aps.csv"))
    assert done.returncode == 0, done.stderr
    document = json.loads(done.stdout)
    expected = [
        {"name": ap.name, "address": ap.ip, "model": ap.model, "site_tag": ap.site_tag}
        for ap in cli_lab.aps
    ]
    assert document["aps"] == expected
    assert document["run"]["controller"] == cli_lab.wlc_ip
    assert "APs of the controller" in done.stderr  # the table went to the console, on stderr
    with open(workdir / "aps.csv", encoding="utf-8", newline="") as table:
        assert list(csv.DictReader(table)) == expected


def test_select_json_carries_the_site_tag_of_the_chosen_aps(workdir, cli_lab):
    tag = cli_lab.aps[0].site_tag
    done = airtrace(workdir, "select", "--site-tag", tag, "--json")
    assert done.returncode == 0, done.stderr
    document = json.loads(done.stdout)
    carrying = [ap for ap in cli_lab.aps if ap.site_tag == tag]
    assert [(r["name"], r["site_tag"]) for r in document["aps"]] == [
        (a.name, tag) for a in carrying
    ]
    assert Path(document["run"]["list_file"]).is_file()


def test_a_failure_in_json_mode_leaves_stdout_empty(workdir, cli_lab):
    done = airtrace(workdir, "select", "--site-tag", "no-such-tag", "--json")
    assert done.returncode == 1
    assert done.stdout == ""
    assert "'no-such-tag' Site Tag Name Does not exists" in done.stderr


def test_flash_check_names_its_run_folder_first_and_both_reports_last(workdir):
    done = airtrace(workdir, "flash-check")
    assert done.returncode == 3, done.stderr  # the lab's AP with a closed port is not checked
    lines = done.stdout.splitlines()
    folder = next(line for line in lines if line.startswith("run folder: ")).split(": ", 1)[1]
    first_ap = next(i for i, line in enumerate(lines) if re.match(r"\[\s*1/", line))
    assert lines.index(f"run folder: {folder}") < first_ap
    text_report, html_report = lines[-2].rsplit("Report: ", 1)[1], lines[-1]
    assert text_report == str(Path(folder) / f"Status_check_results_{Path(folder).name}.log")
    assert html_report == f"HTML report: {Path(folder) / 'report.html'}"
    assert (Path(folder) / "report.html").is_file()


def test_version_names_the_package_modules_netmiko_and_python(tmp_path):
    done = airtrace(tmp_path, "--version", timeout=60)
    assert done.returncode == 0, done.stderr
    names = [line.split()[0] for line in done.stdout.splitlines()]
    assert names == ["airtrace", "SweepCore", "BootAudit", "netmiko", "Python"]
    assert f"Python {sys.version.split()[0]}" in done.stdout
    assert all(len(line.split()) >= 2 for line in done.stdout.splitlines())
    assert list(tmp_path.iterdir()) == []  # asking for the version leaves no folders behind


def test_csv_cells_are_text_with_empty_unknowns(tmp_path):
    records = [
        {"name": 'AP "1", east', "address": "10.0.0.1", "model": None, "site_tag": "HQ"},
        {"name": "AP-2", "address": "10.0.0.2", "model": "C9130AXI-B"},
    ]
    path = write_csv(tmp_path / "out" / "aps.csv", records, ROW_FIELDS)
    with open(path, encoding="utf-8", newline="") as table:
        assert list(csv.reader(table)) == [
            list(ROW_FIELDS),
            ['AP "1", east', "10.0.0.1", "", "HQ"],
            ["AP-2", "10.0.0.2", "C9130AXI-B", ""],
        ]
    assert [p.name for p in path.parent.iterdir()] == ["aps.csv"]  # no scratch file left
