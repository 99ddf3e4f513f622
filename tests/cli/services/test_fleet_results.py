"""A fleet's combined run: its folder numbered beside the engine's, every controller's AP once
with its controller and a log path from the combined folder, and results files of older
versions (without the controller) still read."""

from __future__ import annotations

import json
import os
from datetime import datetime

from airtrace.cli.services import fleet_results
from airtrace.cli.services.results import ApRecord, RunInfo, read_results, write_results

DAY = datetime(2026, 12, 16, 9, 30)


def test_the_combined_run_folder_follows_the_engines_numbering(tmp_path):
    data = tmp_path / "data"
    day = data / "2026" / "12" / "16"
    day.mkdir(parents=True)
    for name in ("RUN3", "RUN2RUN1", "RUNX", "run40", "NOTRUN50"):  # 2RUN1 counts as 21
        (day / name).mkdir()
    (day / "RUN99").write_text("a file, no run folder")
    assert fleet_results.new_run_folder(data, DAY) == day / "RUN22"
    assert fleet_results.new_run_folder(data, DAY) == day / "RUN23"
    assert fleet_results.new_run_folder(tmp_path / "new", DAY).name == "RUN1"


def test_a_commands_run_folder_is_the_one_that_holds_what_it_named(tmp_path):
    data = tmp_path / "controllers" / "wlc1" / "data"
    run = data / "2026" / "12" / "16" / "RUN4"
    (run / "family_check").mkdir(parents=True)
    assert fleet_results.run_folder_of(str(run / "family_check"), data) == run
    assert fleet_results.run_folder_of(str(run), data) == run
    assert fleet_results.run_folder_of(str(run.parent), data) is None
    assert fleet_results.run_folder_of(str(tmp_path / "data"), data) is None


def test_every_ap_once_with_its_controller_and_a_log_path_that_leads_to_it(tmp_path):
    runs = []
    for name, count in (("wlc1", 2), ("wlc2", 1)):
        folder = tmp_path / "controllers" / name / "data" / "2026" / "12" / "16" / "RUN1"
        folder.mkdir(parents=True)
        records = [
            ApRecord(f"AP{n}", f"10.{count}.0.{n}", "C9130AXI-B", status="ok", log=f"AP_AP{n}.log")
            for n in range(count)
        ]
        (folder / records[0].log).write_text("log")
        write_results(folder, RunInfo(str(folder), name, "airtrace poll", "s"), records)
        runs.append(fleet_results.read_controller_run(name, 0, folder))
    runs.append(fleet_results.read_controller_run("broken", 1, None))
    combined = fleet_results.new_run_folder(tmp_path / "data", DAY)

    records = fleet_results.combined_records(combined, runs)
    assert [(r.controller, r.name) for r in records] == [
        ("wlc1", "AP0"),
        ("wlc1", "AP1"),
        ("wlc2", "AP0"),
    ]
    assert records[0].log == "../../../../../controllers/wlc1/data/2026/12/16/RUN1/AP_AP0.log"
    assert (combined / records[0].log).read_text() == "log"
    assert (combined / records[2].log).is_file()
    assert runs[2].records == [] and runs[2].folder == ""


def test_results_without_the_controller_field_still_read(tmp_path):
    write_results(tmp_path, RunInfo("f", "c", "x", "s"), [ApRecord("AP1", "10.0.0.1", "m")])
    document = json.loads((tmp_path / "results.json").read_text())
    del document["aps"][0]["controller"]
    (tmp_path / "results.json").write_text(json.dumps(document))
    [record] = read_results(tmp_path)[1]
    assert record.controller == ""
    header = (tmp_path / "results.csv").read_text().splitlines()[0]
    assert header.endswith(",group,controller") and os.path.isfile(tmp_path / "results.csv")
