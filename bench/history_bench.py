"""Benchmark of the run history's cost to `airtrace analyze` of a large run.

Prints, for a run folder of 5000 AP logs with its results.json, the time of `airtrace analyze`
with the run recorded in data/history.sqlite (the verdicts, flash state and identity of every AP,
one transaction) against the same command with the recording left out. Target: at most 1.10
times. The two take turns over --repeat rounds, in both orders, after one analysis of each to
warm the caches, and their medians are compared; both must give every AP the same verdict, and
the history must hold every AP of the run (the exit code is 1 otherwise). Also printed, for a
machine whose load changes while the bench runs: the median of each round's ratio, the medians
of the processor time each took, and the recording's own time against the command's.

    PYTHONPATH=build/dev:. .venv/bin/python -m bench.history_bench [--aps N] [--size BYTES]
        [--repeat ROUNDS]
"""

from __future__ import annotations

import argparse
import contextlib
import functools
import io
import os
import shutil
import sqlite3
import statistics
import sys
import tempfile
import time
from pathlib import Path
from typing import Any

import BootAudit

from airtrace.cli.commands import history_cmd, parser
from airtrace.cli.services.ap_findings import results_from_logs
from airtrace.cli.services.history_db import history_path
from airtrace.cli.services.results import OK, read_results, write_results
from bench.contest import Contest, ratio_line
from tests.oracles import bootaudit_logs

TARGET = 1.10


def make_run(workdir: Path, aps: int, size: int) -> str:
    """A finished poll's run folder under data/: its AP logs and its results.json."""
    folder = str(workdir / "data" / "2026" / "12" / "15" / "RUN1")
    bootaudit_logs.make_run_folder(folder, aps, size=size, seed=1, odd=False)
    run, records = results_from_logs(folder, BootAudit, lambda name: None)
    run.controller, run.command = "10.0.0.5", "airtrace flash-check"
    for record in records:
        record.status = OK
    write_results(folder, run, records)
    return folder


def analyze(workdir: Path, folder: str, record: bool, spent: list[float], cpu: list[float]) -> int:
    """`airtrace analyze FOLDER` in this process, its console kept off the screen; with `record`
    False the history's recording is left out, as before it existed, else the time it takes is
    added to `spent`. The processor time the command took is added to `cpu`."""
    recorder = history_cmd.record

    def timed(*args: Any) -> None:
        started = time.perf_counter()
        recorder(*args)
        spent.append(time.perf_counter() - started)

    history_cmd.record = timed if record else lambda *args: None  # type: ignore[assignment]
    started = time.process_time()
    try:
        with contextlib.redirect_stdout(io.StringIO()):
            return parser.main(["--workdir", str(workdir), "analyze", folder])
    finally:
        cpu.append(time.process_time() - started)
        history_cmd.record = recorder  # type: ignore[assignment]


def clear_report(folder: str) -> None:
    """Each analysis appends its text report: removed, every run starts from the same folder."""
    for report in Path(folder).glob("Status_check_results_*.log"):
        report.unlink()


def verdicts(folder: str) -> list[str]:
    return [record.group for record in read_results(folder)[1]]


def recorded_aps(workdir: Path) -> int:
    with contextlib.closing(sqlite3.connect(history_path(workdir))) as db:
        return int(db.execute("SELECT count(*) FROM aps").fetchone()[0])


def main() -> int:
    args = argparse.ArgumentParser(description=(__doc__ or "").splitlines()[0])
    args.add_argument("--aps", type=int, default=5000)
    args.add_argument("--size", type=int, default=8000, help="bytes per AP log")
    args.add_argument("--repeat", type=int, default=5, help="rounds")
    options = args.parse_args()

    workdir = Path(tempfile.mkdtemp(prefix="history-bench-"))
    try:
        folder = make_run(workdir, options.aps, options.size)
        print(f"{options.aps} AP logs of {options.size} bytes, {os.cpu_count()} CPUs", flush=True)
        spent: list[float] = []
        cpu: dict[str, list[float]] = {"without history": [], "with history": []}
        contenders = {
            name: functools.partial(analyze, workdir, folder, name == "with history", spent, times)
            for name, times in cpu.items()
        }
        for run in contenders.values():  # the logs set aside, the caches warm
            run()
            clear_report(folder)
        spent.clear()
        for times in cpu.values():
            times.clear()
        contest = Contest()

        def settle(name: str, code: object) -> object:
            clear_report(folder)
            return code, verdicts(folder)

        def show(number: int, name: str, elapsed: float, result: object) -> None:
            print(f"round {number}: {name:<16} {elapsed:7.2f} s", flush=True)

        contest.run(contenders, options.repeat, show=show, settle=settle)
        for ours, theirs in zip(
            contest.results["with history"], contest.results["without history"], strict=True
        ):
            contest.agree("exit code and verdicts", ours, theirs)
        if recorded_aps(workdir) != options.aps:
            contest.fail(f"the history holds {recorded_aps(workdir)} APs, not {options.aps}")
        ratio = contest.median("with history") / contest.median("without history")
        print(
            f"medians: {contest.median('with history'):.2f} s with the history, "
            f"{contest.median('without history'):.2f} s without"
        )
        print(ratio_line("analyze with the history", ratio, f"<= {TARGET:.2f} x", ratio <= TARGET))
        # Less at the mercy of a machine whose load changes from one minute to the next: each
        # round's two runs side by side, and the recording's own time.
        rounds = zip(contest.times["with history"], contest.times["without history"], strict=True)
        paired = statistics.median(ours / theirs for ours, theirs in rounds)
        print(f"median of the rounds' ratios: {paired:.2f} x")
        with_cpu = statistics.median(cpu["with history"])
        without_cpu = statistics.median(cpu["without history"])
        print(
            f"processor time, medians: {with_cpu:.2f} s with the history, {without_cpu:.2f} s "
            f"without, {with_cpu / without_cpu:.2f} x"
        )
        alone = statistics.median(spent)
        share = alone / contest.median("without history")
        print(f"the recording alone: median {alone:.3f} s, {share:.1%} of analyze")
        code = contest.exit_code()
        return code or (0 if ratio <= TARGET else 1)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
