"""The run history: recorded, listed and shown, made again from the run folders, shared by
commands that record at once, and never the cause of a lost run when it is busy or damaged."""

from __future__ import annotations

import os
import sqlite3
import subprocess
import sys
from contextlib import closing
from dataclasses import asdict

import BootAudit
import pytest

from airtrace.cli.services import history, history_db
from airtrace.cli.services.ap_findings import results_from_logs
from airtrace.cli.services.results import RunInfo, write_results
from tests.airtrace_runner import airtrace_env
from tests.oracles import bootaudit_logs

NO_ACTION = "no action needed"
SWAP = "Recover with image partition swap"


def run_folder(workdir, name, aps=4, seed=1):
    """A run folder under data/ holding `aps` AP logs (no results.json)."""
    folder = workdir / "data" / "2026" / "12" / "15" / name
    bootaudit_logs.make_run_folder(str(folder), aps, size=600, seed=seed, odd=False)
    return str(folder)


def polled(folder, groups=()):
    """The run and AP records of a folder's logs as a poll gives them, with these verdicts."""
    _, records = results_from_logs(folder, BootAudit, lambda name: None)
    run = RunInfo(folder, "10.0.0.5", "airtrace flash-check", "2026-12-15T10:00:00+01:00")
    for record, group in zip(records, groups, strict=False):
        record.status, record.group = "ok", group
    return run, records


def everything(workdir):
    """What the history gives back of every run."""
    return [
        (summary, history.run_detail(workdir, summary.name))
        for summary in history.list_runs(workdir)
    ]


def test_a_recorded_run_is_listed_and_shown_and_recording_it_again_replaces_it(tmp_path):
    folder = run_folder(tmp_path, "RUN1")
    run, records = polled(folder)
    history.record_run(tmp_path, folder, run, map(asdict, records))
    records[0].group, records[1].group = SWAP, NO_ACTION
    row = {**asdict(records[0]), "primary_buggy": True, "part2_free_mb": 12.5}
    history.record_run(tmp_path, folder, run, [row, asdict(records[1])])

    [summary] = history.list_runs(tmp_path)
    assert (summary.name, summary.folder, summary.controller) == (
        "2026/12/15/RUN1",
        os.path.join("data", "2026", "12", "15", "RUN1"),
        "10.0.0.5",
    )
    assert (summary.aps, summary.verdicts) == (2, {SWAP: 1, NO_ACTION: 1})
    by_name = history.run_detail(tmp_path, "2026/12/15/RUN1")
    assert by_name == history.run_detail(tmp_path, folder)  # by name or by folder
    facts, aps = by_name
    assert facts["command"] == "airtrace flash-check"
    first = aps[0]
    assert (first["group"], first["primary_buggy"], first["part2_free_mb"]) == (SWAP, True, 12.5)
    assert first["serial"].startswith("FCW") and first["ap_key"] == f"sn:{first['serial']}"
    assert aps[1]["primary_buggy"] is None
    assert history.run_detail(tmp_path, "2026/12/15/RUN9") is None


def test_rebuild_gives_the_same_runs_from_the_folders_old_ones_included(tmp_path):
    judged = run_folder(tmp_path, "RUN1", seed=1)
    run, records = polled(judged, [SWAP, NO_ACTION, "not checked"])
    write_results(judged, run, records)
    poll_only = run_folder(tmp_path, "RUN2", seed=2)
    write_results(poll_only, *polled(poll_only))
    run_folder(tmp_path, "RUN3", seed=3)  # an older version's run: logs, no results.json
    (tmp_path / "data" / "2026" / "12" / "15" / "RUN4").mkdir()  # a command that polled nothing

    caught_up = history.catch_up(tmp_path, lambda: BootAudit)
    assert [os.path.basename(name) for name in caught_up] == ["RUN1", "RUN2"]
    assert history.catch_up(tmp_path, lambda: BootAudit) == []  # nothing new
    assert history.rebuild(tmp_path, lambda: BootAudit).runs == 3
    before = everything(tmp_path)
    for name in os.listdir(tmp_path / "data"):
        if name.startswith(history_db.FILE_NAME):
            os.unlink(tmp_path / "data" / name)
    history.rebuild(tmp_path, lambda: BootAudit)
    assert everything(tmp_path) == before

    runs = {summary.name[-4:]: (summary, aps) for summary, (_, aps) in before}
    # The flash state of the APs the analysis judged, read from their logs.
    assert [ap["signature"] is not None for ap in runs["RUN1"][1]] == [True, True, False, False]
    assert (runs["RUN3"][0].statuses, runs["RUN3"][0].verdicts) == ({"unknown": 4}, {})


def hold_write_lock(workdir):
    db = sqlite3.connect(history_db.history_path(workdir), isolation_level=None)
    db.execute("BEGIN IMMEDIATE")
    return db


def test_a_busy_or_damaged_history_refuses_the_record_and_the_next_command_catches_up(
    tmp_path, monkeypatch
):
    monkeypatch.setattr(history_db, "BUSY_TIMEOUT_MS", 200)
    first = run_folder(tmp_path, "RUN1")
    run, records = polled(first)
    history.record_run(tmp_path, first, run, map(asdict, records))  # the file, in WAL mode
    second = run_folder(tmp_path, "RUN2", seed=2)
    run, records = polled(second)
    write_results(second, run, records)

    lock = hold_write_lock(tmp_path)
    with pytest.raises(history.HistoryUnusable) as busy:
        history.record_run(tmp_path, second, run, map(asdict, records))
    assert busy.value.busy
    assert [s.name for s in history.list_runs(tmp_path)] == ["2026/12/15/RUN1"]  # reads go on
    lock.close()
    assert history.catch_up(tmp_path, lambda: BootAudit) == [os.path.relpath(second, tmp_path)]

    path = history_db.history_path(tmp_path)
    for suffix in ("-wal", "-shm"):
        if os.path.exists(f"{path}{suffix}"):
            os.unlink(f"{path}{suffix}")
    path.write_bytes(b"not a database, but a file cut short or overwritten" * 100)
    with pytest.raises(history.HistoryUnusable) as damaged:
        history.record_run(tmp_path, second, run, map(asdict, records))
    assert not damaged.value.busy
    rebuilt = history.rebuild(tmp_path, lambda: BootAudit)
    assert (rebuilt.runs, os.path.isfile(rebuilt.set_aside)) == (2, True)
    assert [s.name for s in history.list_runs(tmp_path)] == ["2026/12/15/RUN1", "2026/12/15/RUN2"]


RECORDER = """
import sys
from dataclasses import asdict
from pathlib import Path
from airtrace.cli.services import history
from airtrace.cli.services.results import ApRecord, RunInfo

workdir, tag, count = Path(sys.argv[1]), sys.argv[2], int(sys.argv[3])
aps = [asdict(ApRecord(f"AP{n}", f"10.0.0.{n}", "C9130AXI-B")) for n in range(50)]
for number in range(count):
    folder = workdir / "data" / "2026" / "12" / "15" / f"{tag}{number}"
    folder.mkdir(parents=True)
    run = RunInfo(str(folder), "10.0.0.5", tag, f"2026-12-15T10:00:{number:02d}+01:00")
    history.record_run(workdir, str(folder), run, aps)
"""


def test_two_processes_recording_at_once_both_land(tmp_path):
    (tmp_path / "data").mkdir()  # both start on a history that does not exist yet
    recorders = [
        subprocess.Popen(
            [sys.executable, "-c", RECORDER, str(tmp_path), tag, "15"],
            env=airtrace_env(),
            stderr=subprocess.PIPE,
            text=True,
        )
        for tag in ("A", "B")
    ]
    for recorder in recorders:
        assert recorder.wait(timeout=120) == 0, recorder.stderr.read()
        recorder.stderr.close()
    summaries = history.list_runs(tmp_path)
    assert sorted(s.name.rsplit("/", 1)[1] for s in summaries) == sorted(
        f"{tag}{n}" for tag in "AB" for n in range(15)
    )
    assert {s.aps for s in summaries} == {50}


def test_profile_runs_are_found_and_named_with_their_profile(tmp_path):
    own = run_folder(tmp_path, "RUN1")
    write_results(own, *polled(own))
    profile = tmp_path / "controllers" / "wlc2"
    theirs = run_folder(profile, "RUN1", seed=2)
    run, records = polled(theirs)
    for record in records:
        record.controller = "wlc2"
    write_results(theirs, run, records)
    (tmp_path / "controllers" / ".hidden" / "data").mkdir(parents=True)  # no profile's name

    assert history.catch_up(tmp_path, lambda: BootAudit) == [
        os.path.join("controllers", "wlc2", "data", "2026", "12", "15", "RUN1"),
        os.path.join("data", "2026", "12", "15", "RUN1"),
    ]
    names = [(s.name, s.folder) for s in history.list_runs(tmp_path)]
    assert ("wlc2/2026/12/15/RUN1", os.path.relpath(theirs, tmp_path)) in names
    facts, aps = history.run_detail(tmp_path, "wlc2/2026/12/15/RUN1")
    assert {ap["controller"] for ap in aps} == {"wlc2"}
    assert history.rebuild(tmp_path, lambda: BootAudit).runs == 2


def test_a_version_1_history_migrates_in_place(tmp_path):
    path = history_db.history_path(tmp_path)
    path.parent.mkdir(parents=True)
    with closing(sqlite3.connect(path)) as db, db:
        for statement in history_db.MIGRATIONS[0]:
            db.execute(statement)
        db.execute(
            "INSERT INTO runs VALUES (1, '/r', '2026/12/15/RUN1', 'c', 'x', 's', 'f', '', '', '')"
        )
        db.execute(
            "INSERT INTO aps (run_id, position, ap_key, serial, name, address, model, site_tag,"
            " status, reason, detail, started, finished, log, verdict) "
            "VALUES (1, 1, 'na:AP1@10.0.0.1', '', 'AP1', '10.0.0.1', 'm', '', 'ok', '', '', '',"
            " '', '', '')"
        )
        db.execute("PRAGMA user_version = 1")

    facts, [ap] = history.run_detail(tmp_path, "2026/12/15/RUN1")
    assert (ap["name"], ap["controller"]) == ("AP1", "")
    with closing(sqlite3.connect(path)) as db:
        assert db.execute("PRAGMA user_version").fetchone()[0] == history_db.VERSION == 2
