"""`airtrace runs`, `airtrace show` and `airtrace history rebuild` as a user runs them: the runs
that polls and analyses recorded, the same after a rebuild, also when two commands record at
once, and never a run lost to a busy or damaged history file."""

from __future__ import annotations

import json
import os
import sqlite3
import subprocess
from collections import Counter

import pytest

from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import airtrace, airtrace_argv, airtrace_env
from tests.oracles import bootaudit_logs

DAY = os.path.join("data", "2026", "12", "15")
HISTORY = os.path.join("data", "history.sqlite")


def old_runs(workdir, *names):
    """Run folders of an older version: AP logs, no results.json."""
    for seed, name in enumerate(names, 1):
        folder = str(workdir / DAY / name)
        bootaudit_logs.make_run_folder(folder, 6, size=600, seed=seed, odd=False)
    return [os.path.join(DAY, name) for name in names]


def run_folders(workdir):
    return sorted(p for p in workdir.glob("data/*/*/*/*") if p.is_dir())


def read(workdir, *args) -> dict:
    done = airtrace(workdir, *args, "--json")
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def seen(workdir, folders):
    """Everything the history shows of the runs: the list and each run's APs."""
    return read(workdir, "runs"), [read(workdir, "show", folder) for folder in folders]


def test_analyses_at_once_are_recorded_and_a_rebuild_gives_the_same_runs(tmp_path):
    first, second, old = old_runs(tmp_path, "RUN1", "RUN2", "RUN3")
    rebuilt = airtrace(tmp_path, "history", "rebuild")
    assert rebuilt.returncode == 0, rebuilt.stderr
    assert "3 run(s) recorded" in rebuilt.stdout

    analyses = [
        subprocess.Popen(
            airtrace_argv(tmp_path, "analyze", folder),
            cwd=tmp_path,
            env=airtrace_env(),
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
        )
        for folder in (first, second)
    ]
    for analysis in analyses:
        _, err = analysis.communicate(timeout=300)
        assert analysis.returncode == 0, err
    folders_before = run_folders(tmp_path)
    before = seen(tmp_path, [first, old])
    listed = {run["folder"]: run for run in before[0]["runs"]}
    assert set(listed) == {first, second, old}
    for analysed in (first, second):
        assert sum(listed[analysed]["verdicts"].values()) == 6
    assert listed[old]["verdicts"] == {} and listed[old]["statuses"] == {"unknown": 6}
    [record] = [r for r in before[1][0]["aps"] if r["log"] == "D_AP-0000.log"]
    assert record["serial"] and record["group"] and record["boot_partition"]

    for name in os.listdir(tmp_path / "data"):
        if name.startswith("history.sqlite"):
            os.unlink(tmp_path / "data" / name)
    assert airtrace(tmp_path, "history", "rebuild").returncode == 0
    assert seen(tmp_path, [first, old]) == before
    text = airtrace(tmp_path, "runs")
    assert all(folder in text.stdout for folder in (first, second, old))
    assert run_folders(tmp_path) == folders_before  # reading made no run folder


def hold_write_lock(workdir):
    db = sqlite3.connect(workdir / HISTORY, isolation_level=None)
    db.execute("BEGIN IMMEDIATE")
    return db


def damage(workdir):
    for suffix in ("-wal", "-shm"):
        if os.path.exists(workdir / (HISTORY + suffix)):
            os.unlink(workdir / (HISTORY + suffix))
    (workdir / HISTORY).write_bytes(b"\x00overwritten\x00" * 500)


@pytest.mark.parametrize(
    ("spoil", "said", "then"),
    [
        (hold_write_lock, "database is locked", "recorded 1 run(s) it had missed"),
        (damage, "is not a database", "moved to data/history.sqlite.damaged"),
    ],
    ids=["busy", "damaged"],
)
def test_a_busy_or_damaged_history_costs_the_run_one_line_and_is_caught_up(
    tmp_path, spoil, said, then
):
    [first, second] = old_runs(tmp_path, "RUN1", "RUN2")
    assert airtrace(tmp_path, "analyze", tmp_path / first).returncode == 0
    spoilt = spoil(tmp_path)

    done = airtrace(tmp_path, "analyze", tmp_path / second)
    assert done.returncode == 0, done.stderr
    [line] = [line for line in done.stdout.splitlines() if line.startswith("history:")]
    assert said in line and "stays in its folder" in line
    assert os.path.isfile(tmp_path / second / "results.json")

    if spoilt is not None:  # the lock let go: the next command records the run
        spoilt.close()
        listed = airtrace(tmp_path, "runs")
    else:  # a damaged file is read by nothing until it is made again
        refused = airtrace(tmp_path, "runs")
        assert refused.returncode == 1 and "history rebuild" in refused.stderr
        listed = airtrace(tmp_path, "history", "rebuild")
    assert listed.returncode == 0, listed.stderr
    assert then in listed.stdout
    runs = {run["folder"]: run for run in read(tmp_path, "runs")["runs"]}
    assert sum(runs[second]["verdicts"].values()) == 6


def test_a_flash_check_is_recorded_with_its_verdicts_and_shown_without_analysing_again(
    tmp_path, cli_lab
):
    write_config_ini(cli_lab.config_values(), tmp_path)
    check = airtrace(tmp_path, "flash-check")
    assert check.returncode == 3, check.stderr  # the AP behind a closed port is not checked
    folder = check.stdout.split("run folder: ", 1)[1].split("\n", 1)[0]
    results = json.loads((tmp_path / folder / "results.json").read_text(encoding="utf-8"))

    [run] = read(tmp_path, "runs")["runs"]
    assert run["controller"] == cli_lab.config_values()["WLC"]["wlc_ip"]
    assert run["command"].startswith("airtrace ") and "flash-check" in run["command"]
    assert run["statuses"] == dict(Counter(ap["status"] for ap in results["aps"]))
    assert run["verdicts"] == dict(Counter(ap["group"] for ap in results["aps"]))
    assert run["statuses"]["failed"] == run["verdicts"]["not checked"] == 1
    report = tmp_path / folder / "report.html"
    written = report.stat().st_mtime_ns
    shown = read(tmp_path, "show", run["name"])
    assert [ap["group"] for ap in shown["aps"]] == [ap["group"] for ap in results["aps"]]
    text = airtrace(tmp_path, "show", folder)
    assert text.returncode == 0 and "Flash check summary" in text.stdout
    assert report.stat().st_mtime_ns == written  # shown from the history, not analysed again
    missing = airtrace(tmp_path, "show", "2026/01/01/RUN7")
    assert missing.returncode == 1 and "no run 2026/01/01/RUN7" in missing.stderr
