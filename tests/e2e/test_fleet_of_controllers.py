"""A fleet flash check over a two-controller lab (`airtrace lab --controllers 2`), with a third
controller that cannot be reached: one combined run of every AP, each with its controller."""

from __future__ import annotations

import json
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

from airtrace.lab import Fault, LabSetup
from airtrace.lab import faults as f
from airtrace.lab.fleet.lab_setup import controller_setups
from airtrace.lab.process.config_ini import write_config_ini
from airtrace.lab.process.netns import MARK
from tests.airtrace_runner import CHECKOUT, RunningAirtrace, airtrace


def test_fleet_flash_check_over_a_two_controller_lab(tmp_path):
    for args, stdin in (
        (["wlc_ip", "127.99.0.1"], None),  # nothing listens there
        (["wlc_user", "admin"], None),
        (["wlc_pasw"], "pw\n"),
    ):
        done = airtrace(
            tmp_path, "--controller", "broken", "config", "set", "WLC", *args, stdin=stdin
        )
        assert done.returncode == 0, done.stderr
    # A namespace of its own: the lab's blocks 0 and 1 are then free whatever else runs here.
    env = {k: v for k, v in os.environ.items() if k != MARK}
    env["PYTHONPATH"] = str(CHECKOUT)
    airtrace_cli = [sys.executable, "-m", "airtrace.cli"]
    ran = subprocess.run(
        [*airtrace_cli, "--workdir", str(tmp_path), "lab", "--controllers", "2", "--aps", "3"]
        + ["--", *airtrace_cli, "fleet", "--controllers", "wlc1,wlc2,broken", "--parallel", "2"]
        + ["flash-check"],
        capture_output=True,
        text=True,
        env=env,
        timeout=300,
    )
    assert ran.returncode == 1, ran.stderr  # the worst controller's: the unreachable one
    assert "broken: no run (" in ran.stdout
    assert "wlc1   | run folder: " in ran.stdout and "wlc2   | polling " in ran.stdout

    [combined] = [p.parent for p in (tmp_path / "data").glob("*/*/*/RUN*/results.json")]
    document = json.loads((combined / "results.json").read_text(encoding="utf-8"))
    run, aps = document["run"], document["aps"]
    assert (run["command"], run["controller"]) == ("fleet flash-check", "wlc1, wlc2, broken")
    assert "broken: did not run" in run["selection"]
    own = {}
    for name in ("wlc1", "wlc2"):
        [child] = (tmp_path / "controllers" / name / "data").glob("*/*/*/RUN*/results.json")
        own[name] = json.loads(child.read_text(encoding="utf-8"))["aps"]
        assert own[name], name
    assert [(ap["controller"], ap["address"]) for ap in aps] == [
        (name, ap["address"]) for name in ("wlc1", "wlc2") for ap in own[name]
    ]
    assert all(ap["group"] for ap in aps)
    for ap in aps:
        assert (combined / ap["log"]).is_file(), ap
    page = (combined / "report.html").read_text(encoding="utf-8")
    assert all(ap["name"] in page for ap in aps)
    assert (combined / "results.csv").read_text().splitlines()[0].endswith(",controller")

    listed = json.loads(airtrace(tmp_path, "runs", "--json").stdout)["runs"]
    fleet = [r for r in listed if r["command"] == "fleet flash-check"]
    assert [r["folder"] for r in fleet] == [os.path.relpath(combined, tmp_path)]
    assert fleet[0]["aps"] == len(aps) and len(listed) == 3  # the children's runs too
    shown = json.loads(airtrace(tmp_path, "show", fleet[0]["folder"], "--json").stdout)
    assert {ap["controller"] for ap in shown["aps"]} == {"wlc1", "wlc2"}
    # The working folder's report is the combined run: every AP once with its controller, each
    # group's AP list in its controller's run, acted on through that controller.
    merged = json.loads(airtrace(tmp_path, "report", "--json").stdout)
    assert [(ap["controller"], ap["address"]) for ap in merged["aps"]] == [
        (ap["controller"], ap["address"]) for ap in aps
    ]
    expected = {(ap["group"], ap["controller"]) for ap in aps if ap["group"] != "no action needed"}
    assert expected  # the lab's seeds give APs to act on
    found = merged["run"]["group_lists"].items()
    assert {(group, Path(f).parts[1]) for group, files in found for f in files} == expected
    plain = airtrace(tmp_path, "report").stdout
    assert all(f"next: airtrace --controller {name} " in plain for _, name in expected)
    # A retry goes through one controller: of a combined run, only that controller's APs.
    refused = airtrace(tmp_path, "flash-check", "--retry", str(combined))
    assert refused.returncode == 1
    assert "is a run of the controllers wlc1, wlc2, not of this one" in refused.stderr
    controllers = json.loads(airtrace(tmp_path, "controllers", "--json").stdout)["controllers"]
    assert {c["name"]: c["runs"] for c in controllers} == {
        "default": 0,
        "broken": 0,
        "wlc1": 1,
        "wlc2": 1,
    }
    assert Path(tmp_path / "controllers" / "wlc2" / "confd" / "config.ini").is_file()
    # Its logs lie in the controllers' run folders, which an analysis of it must not touch.
    refused = airtrace(tmp_path, "analyze", str(combined))
    assert refused.returncode == 1 and "a fleet's combined run" in refused.stderr


def test_ctrl_c_stops_every_controller_and_the_combined_run_says_so(tmp_path, lab_factory):
    first = LabSetup(aps=3, seed=3, faults={0: Fault(f.HANG, on="show boot")})
    for number, setup in enumerate(controller_setups(first, 2), 1):
        lab = lab_factory(setup)
        write_config_ini(lab.config_values(), tmp_path / "controllers" / f"wlc{number}")
    with RunningAirtrace(tmp_path, "fleet", "flash-check") as fleet:
        started = [fleet.wait_for_line(r"^wlc\d \| run folder: ", 120) for _ in range(2)]
        assert all(started), fleet.output()
        time.sleep(2)  # the hanging APs are in their poll
        fleet.process.send_signal(signal.SIGINT)
        out, err = fleet.finish(timeout=120)
    assert fleet.process.returncode == 130, err
    assert out.count("| interrupted") == 2  # each controller's command stopped as it does alone
    [combined] = (tmp_path / "data").glob("*/*/*/RUN*/results.json")
    document = json.loads(combined.read_text(encoding="utf-8"))
    assert document["run"]["stopped"] == "interrupted"
    assert {ap["controller"] for ap in document["aps"]} == {"wlc1", "wlc2"}
