"""What misbehaving APs cost a flash check: 300 lab APs, against the same fleet without faults,
(a) with one AP whose connection breaks half-way through an answer, (b) with that one and one
that stops answering, both with `--command-timeout 20`.

Each run is the whole `airtrace flash-check` as a user runs it (inventory, poll, analysis,
results files), in a fresh process and working folder. The contenders take turns over the
rounds in both orders and the medians are compared: the dropped AP's cost in seconds (it should
end within moments of the drop, far below one read timeout of the command it hits: 120 s for
"show version"), and the ratio of the hung-and-dropped run to the clean one (target: at most
1.2; without the run controls the hung AP alone holds the run two read timeouts). A hung AP
still ends only when the command timeout runs out after it began, so the run ends no sooner
than that: the ratio's target holds for faulty APs begun at once (--where first), or for runs
several command timeouts long. Every run must
end as it should: the clean one with every AP polled, the others with exactly the faulty APs
failed (exit code and results.json); the exit code is 1 when one did not.

    python -m bench.faulty_flash_check [--aps 300] [--rounds 3] [--on "show version"]
                                       [--command-timeout 20] [--where middle|first]
"""

from __future__ import annotations

import argparse
import contextlib
import functools
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

CHECKOUT = Path(__file__).resolve().parents[1]

from airtrace.cli.host.engine_loading import LogSink, load_engine  # noqa: E402
from airtrace.lab import Fault, LabSetup, build_fleet, enter_private_netns, start_lab  # noqa: E402
from airtrace.lab.fleet.faults import DROP, HANG  # noqa: E402
from airtrace.lab.process.config_ini import write_config_ini  # noqa: E402
from bench.contest import Contest, ratio_line  # noqa: E402

READ_TIMEOUT = {"show inventory": 120, "show version": 120}  # the engine's; others 180 s


# The command line's exit codes: every AP succeeded; the run finished but some APs failed.
EXPECTED_EXIT = {"clean": 0, "dropped": 3, "hung+dropped": 3}


def flash_check(lab, base: Path, options: list[str]) -> tuple[int, Path]:
    """The exit code of one flash check of `lab`, and the fresh working folder it ran in."""
    workdir = Path(tempfile.mkdtemp(prefix="run-", dir=base))
    write_config_ini(lab.config_values(), workdir)
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(filter(None, (str(CHECKOUT), env.get("PYTHONPATH"))))
    command = [sys.executable, "-m", "airtrace.cli", "--workdir", str(workdir), "flash-check"]
    done = subprocess.run(
        [*command, *options],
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
    parser.add_argument("--aps", type=int, default=300)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--on", default="show version", help="the command whose answer breaks")
    parser.add_argument("--command-timeout", type=float, default=20.0)
    parser.add_argument(
        "--where",
        choices=("middle", "first"),
        default="middle",
        help="the faulty APs in the middle of the fleet (begun in a later wave of workers) or "
        "first (begun at once)",
    )
    args = parser.parse_args()

    enter_private_netns()
    base = Path(tempfile.mkdtemp(prefix="airtrace-bench-"))
    prefixes = load_engine(base, LogSink(base / "engine.log")).QCA_PREFIXES
    clean_setup = LabSetup(aps=args.aps, seed=3, block=1)
    # The faulty APs: two of the APs that the flash check polls (see --where).
    checked = [
        ap.position
        for ap in build_fleet(clean_setup).aps
        if any(p in ap.model.upper() for p in prefixes)
    ]
    if args.where == "middle":
        checked.sort(key=lambda position: abs(position - args.aps // 2))
    dropping, hanging = checked[:2]
    drop, hang = Fault(DROP, on=args.on), Fault(HANG, on=args.on)
    setups = {
        "clean": clean_setup,
        "dropped": LabSetup(aps=args.aps, seed=3, block=2, faults={dropping: drop}),
        "hung+dropped": LabSetup(
            aps=args.aps, seed=3, block=3, faults={dropping: drop, hanging: hang}
        ),
    }
    expected_failed = {
        name: {ap.ip for ap in build_fleet(setup).aps if ap.position in setup.faults}
        for name, setup in setups.items()
    }
    options = ["--command-timeout", str(args.command_timeout)]
    contest = Contest()

    def show(number: int, name: str, wall: float, result) -> None:
        code, failed = result
        print(f"round {number} {name:>12}: {wall:6.1f} s (exit {code})", flush=True)
        if code != EXPECTED_EXIT[name]:
            contest.fail(f"round {number} {name}: exit {code}, not {EXPECTED_EXIT[name]}")
        if failed != expected_failed[name]:
            wanted = sorted(expected_failed[name])
            contest.fail(f"round {number} {name}: APs not polled {sorted(failed)}, not {wanted}")

    with contextlib.ExitStack() as labs:
        started = {name: labs.enter_context(start_lab(setup)) for name, setup in setups.items()}
        contenders = {
            name: functools.partial(flash_check, lab, base, options)
            for name, lab in started.items()
        }
        contest.run(contenders, args.rounds, show=show, settle=lambda _, run: settled(*run))
    medians = {name: contest.median(name) for name in setups}
    print(
        f"{args.aps} APs, --command-timeout {args.command_timeout:g}, medians of {args.rounds}: "
        + ", ".join(f"{name} {seconds:.1f} s" for name, seconds in medians.items())
    )
    drop_cost = medians["dropped"] - medians["clean"]
    timeout = READ_TIMEOUT.get(args.on, 180)
    print(f"the dropped AP costs {drop_cost:.1f} s")
    print(f"the hung AP costs {medians['hung+dropped'] - medians['dropped']:.1f} s")
    cost = drop_cost / timeout
    print(ratio_line(f"drop in read timeouts ({timeout} s)", cost, "< 1", cost < 1))
    ratio = medians["hung+dropped"] / medians["clean"]
    print(ratio_line("hung+dropped / clean", ratio, "<= 1.2", ratio <= 1.2))
    return contest.exit_code()


if __name__ == "__main__":
    sys.exit(main())
