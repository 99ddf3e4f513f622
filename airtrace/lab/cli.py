"""airtrace.lab.cli: `airtrace lab`, which runs a command against a lab.

    airtrace lab [--aps N] [--seed S] [--fault POS:KIND[:COMMAND[:N]]]... [--demo] -- COMMAND...

Starts the lab in a private network namespace, writes confd/config.ini in the current folder so
that it points at the lab, runs COMMAND there (an interactive shell when none is given), stops
the lab when COMMAND ends and exits with COMMAND's exit code.
"""

from __future__ import annotations

import argparse
import os
import signal
import subprocess
import sys
from pathlib import Path

from .config_ini import write_config_ini
from .demo import demo_setup
from .faults import KINDS, Fault
from .lab_setup import LabSetup
from .netns import NamespaceError, enter_private_netns
from .runner import LabStartError, start_lab


def _fault(text: str) -> tuple[int, Fault]:
    position, kind, command, nth = (text.split(":", 3) + ["", ""])[:4]
    try:
        return int(position), Fault(kind, on=command or None, nth=int(nth or 1))
    except ValueError as error:
        raise argparse.ArgumentTypeError(f"{text!r}: {error}") from None


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="airtrace lab",
        description="Run COMMAND against a simulated controller and its APs.",
        epilog=f"fault kinds: {', '.join(KINDS)}",
    )
    parser.add_argument("--aps", type=int, default=40, help="number of APs (default 40)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the AP states (default 1)")
    parser.add_argument(
        "--fault",
        type=_fault,
        action="append",
        default=[],
        metavar="POS:KIND[:COMMAND[:N]]",
        help="give the AP at position POS (from 0) a fault, hitting the Nth giving of COMMAND; "
        "e.g. 3:hang:show boot, 4:drop:terminal length 0:2",
    )
    parser.add_argument("--demo", action="store_true", help="the demo fleet (40 APs, two faulty)")
    return parser


def _setup(args: argparse.Namespace) -> LabSetup:
    if args.demo:
        return demo_setup()
    return LabSetup(aps=args.aps, seed=args.seed, faults=dict(args.fault))


def _run(command: list[str]) -> int:
    """Run `command` in the foreground; Ctrl-C goes to it, and this process waits for its end."""
    previous = signal.signal(signal.SIGINT, signal.SIG_IGN)
    try:
        process = subprocess.Popen(
            command, preexec_fn=lambda: signal.signal(signal.SIGINT, previous)
        )
        returncode = process.wait()
    finally:
        signal.signal(signal.SIGINT, previous)
    return 128 - returncode if returncode < 0 else returncode


def main(argv: list[str] | None = None) -> int:
    argv = list(sys.argv[1:] if argv is None else argv)
    options, command = (
        (argv[: argv.index("--")], argv[argv.index("--") + 1 :]) if "--" in argv else (argv, [])
    )
    parser = _parser()
    args = parser.parse_args(options)
    try:
        setup = _setup(args)
    except ValueError as error:
        parser.error(str(error))
    command = command or [os.environ.get("SHELL", "/bin/sh")]
    try:
        enter_private_netns()
        with start_lab(setup) as lab:
            path = write_config_ini(lab.config_values(), Path.cwd())
            faulty = sum(1 for ap in lab.aps if ap.fault)
            print(
                f"airtrace lab: controller {lab.fleet.wlc.name} at {lab.wlc_ip}, "
                f"{len(lab.aps)} APs ({faulty} faulty); settings in {path.relative_to(Path.cwd())}",
                file=sys.stderr,
            )
            return _run(command)
    except (NamespaceError, LabStartError, OSError) as error:
        print(f"airtrace lab: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
