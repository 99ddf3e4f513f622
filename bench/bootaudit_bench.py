"""Benchmark of BootAudit.analyze_logs on a large run folder.

Prints, for 2000 AP logs of about 40 KB each, the time of analyze_logs against the plain Python
implementation of the same rules (tests/oracles/bootaudit_reference.py) and against reading every
byte of the folder once. Targets: at least 30 times faster than the Python baseline, at most 3 times
the time of one reading.

    PYTHONPATH=build/dev .venv/bin/python -m bench.bootaudit_bench [--logs N] [--size BYTES]
"""

import argparse
import contextlib
import io
import os
import shutil
import tempfile
import time

import BootAudit

from tests.oracles import bootaudit_logs, bootaudit_reference


def read_every_byte(folder: str) -> int:
    total = 0
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                total += len(f.read())
    return total


def timed(fn, folder: str, repeat: int) -> float:
    """The best of `repeat` runs; the report each run appends is removed between runs."""
    best = float("inf")
    for _ in range(repeat):
        with contextlib.redirect_stdout(io.StringIO()):
            start = time.perf_counter()
            result = fn(folder)
            elapsed = time.perf_counter() - start
        if isinstance(result, tuple):
            os.remove(result[1])
        best = min(best, elapsed)
    return best


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--logs", type=int, default=2000)
    parser.add_argument("--size", type=int, default=40_000)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()

    root = tempfile.mkdtemp(prefix="bootaudit-bench-")
    try:
        folder = os.path.join(root, "RUN1")
        bootaudit_logs.make_run_folder(folder, args.logs, size=args.size, seed=1)
        total = read_every_byte(folder)  # warms the page cache for every contender
        print(f"{args.logs} logs, {total / 1e6:.1f} MB, {os.cpu_count()} CPUs")

        read_once = timed(read_every_byte, folder, args.repeat)
        native = timed(BootAudit.analyze_logs, folder, args.repeat)
        python = timed(bootaudit_reference.analyze_logs, folder, max(1, args.repeat // 3))

        print(f"read every byte once      {read_once * 1e3:9.1f} ms")
        print(f"BootAudit.analyze_logs    {native * 1e3:9.1f} ms")
        print(f"Python baseline           {python * 1e3:9.1f} ms")
        print(f"speed-up over Python      {python / native:9.1f} x   (target >= 30)")
        print(f"time / reading once       {native / read_once:9.2f} x   (target <= 3)")
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
