"""What one dropped AP costs a flash check: 200 lab APs, one of whose connections breaks half-way
through an answer, against the same fleet without faults.

Each run is the whole `airtrace flash-check` as a user runs it (inventory, poll, analysis,
results files), in a fresh process and working folder. The two contenders alternate (clean,
dropped, clean, dropped, ...) and the medians are compared; the extra time of the dropped run
should stay under one read timeout of the command that the drop hits (120 s for "show version").

    python -m bench.flash_check_drop [--aps 200] [--rounds 3] [--on "show version"]
"""

from __future__ import annotations

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

CHECKOUT = Path(__file__).resolve().parents[1]

from airtrace.cli.host.engine_loading import LogSink, load_engine  # noqa: E402
from airtrace.lab import Fault, LabSetup, build_fleet, enter_private_netns, start_lab  # noqa: E402
from airtrace.lab.fleet.faults import DROP  # noqa: E402
from airtrace.lab.process.config_ini import write_config_ini  # noqa: E402

READ_TIMEOUT = {"show inventory": 120, "show version": 120}  # the engine's; others 180 s


def flash_check(lab, base: Path) -> tuple[float, int]:
    """Wall seconds and exit code of one flash check of `lab` in a fresh working folder."""
    workdir = Path(tempfile.mkdtemp(prefix="run-", dir=base))
    write_config_ini(lab.config_values(), workdir)
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(filter(None, (str(CHECKOUT), env.get("PYTHONPATH"))))
    started = time.perf_counter()
    done = subprocess.run(
        [sys.executable, "-m", "airtrace.cli", "--workdir", str(workdir), "flash-check"],
        cwd=workdir,
        env=env,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        timeout=3600,
    )
    return time.perf_counter() - started, done.returncode


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--aps", type=int, default=200)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--on", default="show version", help="the command whose answer breaks")
    args = parser.parse_args()

    enter_private_netns()
    base = Path(tempfile.mkdtemp(prefix="airtrace-bench-"))
    prefixes = load_engine(base, LogSink(base / "engine.log")).QCA_PREFIXES
    clean_setup = LabSetup(aps=args.aps, seed=3, block=1)
    # The dropped AP: one in the middle of the fleet that the flash check polls.
    checked = [
        ap.position
        for ap in build_fleet(clean_setup).aps
        if any(p in ap.model.upper() for p in prefixes)
    ]
    middle = min(checked, key=lambda position: abs(position - args.aps // 2))
    dropped_setup = LabSetup(
        aps=args.aps, seed=3, block=2, faults={middle: Fault(DROP, on=args.on)}
    )
    times: dict[str, list[float]] = {"clean": [], "dropped": []}
    with start_lab(clean_setup) as clean, start_lab(dropped_setup) as dropped:
        for round_number in range(1, args.rounds + 1):
            for name, lab in (("clean", clean), ("dropped", dropped)):
                wall, code = flash_check(lab, base)
                times[name].append(wall)
                print(f"round {round_number} {name:>7}: {wall:6.1f} s (exit {code})", flush=True)
    clean_median = statistics.median(times["clean"])
    dropped_median = statistics.median(times["dropped"])
    timeout = READ_TIMEOUT.get(args.on, 180)
    print(
        f"{args.aps} APs, medians of {args.rounds}: clean {clean_median:.1f} s, "
        f"one dropped {dropped_median:.1f} s; ratio {dropped_median / clean_median:.2f}"
    )
    print(
        f"the drop costs {dropped_median - clean_median:.1f} s = "
        f"{(dropped_median - clean_median) / timeout:.2f} read timeouts of {args.on!r} "
        f"({timeout} s; target: below 1)"
    )


if __name__ == "__main__":
    main()
