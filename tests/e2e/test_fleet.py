"""A fleet flash check over a two-controller lab (`airtrace lab --controllers 2`), with a third
controller that cannot be reached: one combined run of every AP, each with its controller."""

from __future__ import annotations

import json
import os
import subprocess
import sys
from pathlib import Path

from airtrace.lab.process.netns import MARK
from tests.airtrace_runner import CHECKOUT, airtrace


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
    controllers = json.loads(airtrace(tmp_path, "controllers", "--json").stdout)["controllers"]
    assert {c["name"]: c["runs"] for c in controllers} == {
        "default": 0,
        "broken": 0,
        "wlc1": 1,
        "wlc2": 1,
    }
    assert Path(tmp_path / "controllers" / "wlc2" / "confd" / "config.ini").is_file()
