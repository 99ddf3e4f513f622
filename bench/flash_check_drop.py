"""What one dropped AP costs a flash check: 200 lab APs, one of whose connections breaks half-way
through an answer, against the same fleet without faults.

Each run is the whole `airtrace flash-check` as a user runs it (inventory, poll, analysis,
results files), in a fresh process and working folder. The two contenders take turns over the
rounds in both orders (clean, dropped; dropped, clean; ...) and the medians are compared; the
extra time of the dropped run should stay under one read timeout of the command that the drop
hits (120 s for "show version"). Every run must end as it should: the clean one with every AP
polled, the dropped one with that AP alone failed (its exit code and its results.json); the exit
code is 1 when one did not.

    python -m bench.flash_check_drop [--aps 200] [--rounds 3] [--on "show version"]
"""

from __future__ import annotations

import argparse
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

CHECKOUT = Path(__file__).resolve().parents[1]

from airtrace.cli.host.engine_loading import LogSink, load_engine  # noqa: E402
from airtrace.lab import Fault, LabSetup, build_fleet, enter_private_netns, start_lab  # noqa: E402
from airtrace.lab.fleet.faults import DROP  # noqa: E402
from airtrace.lab.process.config_ini import write_config_ini  # noqa: E402
from bench.contest import Contest, ratio_line  # noqa: E402

READ_TIMEOUT = {"show inventory": 120, "show version": 120}  # the engine's; others 180 s


# The command line's exit codes: every AP succeeded; the run finished but some APs failed.
EXPECTED_EXIT = {"clean": 0, "dropped": 3}


def flash_check(lab, base: Path) -> tuple[int, Path]:
    """The exit code of one flash check of `lab`, and the fresh working folder it ran in."""
    workdir = Path(tempfile.mkdtemp(prefix="run-", dir=base))
    write_config_ini(lab.config_values(), workdir)
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(filter(None, (str(CHECKOUT), env.get("PYTHONPATH"))))
    done = subprocess.run(
        [sys.executable, "-m", "airtrace.cli", "--workdir", str(workdir), "flash-check"],
        cwd=workdir,
        env=env,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        timeout=3600,
    )
    return done.returncode, workdir


def settled(code: int, workdir: Path) -> tuple[int, set[str]]:
    """A run's exit code, and the addresses of the APs whose status in its results.json is not
    "ok"."""
    found = set()
    for results in workdir.rglob("results.json"):
        document = json.loads(results.read_text(encoding="utf-8"))
        found |= {ap["address"] for ap in document["aps"] if ap["status"] != "ok"}
    return code, found


def main() -> int:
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
    dropped_ip = next(ap.ip for ap in build_fleet(dropped_setup).aps if ap.position == middle)
    expected_failed = {"clean": set(), "dropped": {dropped_ip}}
    contest = Contest()

    def show(number: int, name: str, wall: float, result) -> None:
        code, failed = result
        print(f"round {number} {name:>7}: {wall:6.1f} s (exit {code})", flush=True)
        if code != EXPECTED_EXIT[name]:
            contest.fail(f"round {number} {name}: exit {code}, not {EXPECTED_EXIT[name]}")
        if failed != expected_failed[name]:
            wanted = sorted(expected_failed[name])
            contest.fail(f"round {number} {name}: APs not polled {sorted(failed)}, not {wanted}")

    with start_lab(clean_setup) as clean, start_lab(dropped_setup) as dropped:
        contenders = {"clean": lambda: flash_check(clean, base)}
        contenders["dropped"] = lambda: flash_check(dropped, base)
        contest.run(contenders, args.rounds, show=show, settle=lambda _, run: settled(*run))
    clean_median, dropped_median = contest.median("clean"), contest.median("dropped")
    timeout = READ_TIMEOUT.get(args.on, 180)
    print(
        f"{args.aps} APs, medians of {args.rounds}: clean {clean_median:.1f} s, "
        f"one dropped {dropped_median:.1f} s; ratio {dropped_median / clean_median:.2f}"
    )
    cost = (dropped_median - clean_median) / timeout
    print(f"the drop costs {dropped_median - clean_median:.1f} s")
    print(ratio_line(f"in read timeouts of {args.on!r} ({timeout} s)", cost, "< 1", cost < 1))
    return contest.exit_code()


if __name__ == "__main__":
    sys.exit(main())
