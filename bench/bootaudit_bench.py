"""Benchmark of BootAudit.analyze_logs on a large run folder.

Prints, for 2000 AP logs of about 40 KB each, the time of analyze_logs against the plain Python
implementation of the same rules (tests/oracles/bootaudit_reference.py) and against reading every
byte of the folder once. Targets: at least 30 times faster than the Python baseline, at most 3 times
the time of one reading. The three take turns over --repeat rounds, in both orders, and their
medians are compared; the module's records and report must be the baseline's (the exit code is 1
when they differ in any round).

    PYTHONPATH=build/dev .venv/bin/python -m bench.bootaudit_bench [--logs N] [--size BYTES]
        [--repeat ROUNDS]
"""

import argparse
import contextlib
import io
import os
import shutil
import sys
import tempfile

import BootAudit

from bench.contest import Contest, ratio_line
from tests.oracles import bootaudit_logs, bootaudit_reference

RUN_STAMP = "Flash Checker Run: "  # the report's time stamp, a line of its own


def read_every_byte(folder: str) -> int:
    total = 0
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                total += len(f.read())
    return total


def quietly(fn, folder: str):
    """fn(folder) with what it prints kept off the screen."""
    with contextlib.redirect_stdout(io.StringIO()):
        return fn(folder)


def settled(name: str, result):
    """An analysis' records and report (without its time stamp line), the report removed so that
    the next run starts from the same folder; a reading's byte count as it is."""
    if not isinstance(result, tuple):
        return result
    records, report = result
    with open(report, encoding="utf-8") as f:
        lines = [line for line in f if not line.startswith(RUN_STAMP)]
    os.remove(report)
    return records, lines


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--logs", type=int, default=2000)
    parser.add_argument("--size", type=int, default=40_000)
    parser.add_argument("--repeat", type=int, default=3, help="rounds")
    args = parser.parse_args()

    root = tempfile.mkdtemp(prefix="bootaudit-bench-")
    try:
        folder = os.path.join(root, "RUN1")
        bootaudit_logs.make_run_folder(folder, args.logs, size=args.size, seed=1)
        total = read_every_byte(folder)  # warms the page cache for every contender
        print(f"{args.logs} logs, {total / 1e6:.1f} MB, {os.cpu_count()} CPUs")

        contest = Contest()
        contest.run(
            {
                "read": lambda: read_every_byte(folder),
                "native": lambda: quietly(BootAudit.analyze_logs, folder),
                "python": lambda: quietly(bootaudit_reference.analyze_logs, folder),
            },
            args.repeat,
            settle=settled,
        )
        for number, (ours, theirs) in enumerate(
            zip(contest.results["native"], contest.results["python"], strict=True), 1
        ):
            contest.agree(f"round {number}: records and report", ours, theirs)
        read_once, native, python = (contest.median(n) for n in ("read", "native", "python"))

        print(f"medians of {args.repeat} rounds:")
        print(f"read every byte once      {read_once * 1e3:9.1f} ms")
        print(f"BootAudit.analyze_logs    {native * 1e3:9.1f} ms")
        print(f"Python baseline           {python * 1e3:9.1f} ms")
        speed_up, to_reading = python / native, native / read_once
        print(ratio_line("speed-up over Python", speed_up, ">= 30", speed_up >= 30))
        print(ratio_line("time / reading once", to_reading, "<= 3", to_reading <= 3))
        return contest.exit_code()
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    sys.exit(main())
