"""airtrace.lab.process.cli: `airtrace lab`, which runs a command against a lab.

    airtrace [--workdir DIR] lab [--aps N] [--seed S] [--states-seed N]
                                 [--fault POS:KIND[:COMMAND[:N]]]...
                                 [--demo] [--rekey [N]] [--jump-host] [--controllers N]
                                 -- COMMAND...

Starts the lab in a private network namespace, writes a confd/config.ini that points at it into
a working folder, runs COMMAND (an interactive shell when none is given) with that folder as the
working folder of every `airtrace` command it starts, stops the lab when COMMAND ends and exits
with COMMAND's exit code. The working folder is DIR when given, else a new folder under
airtrace-lab/ in the current folder; a folder whose configuration the lab did not write is
refused, so a real configuration is never overwritten.

With --controllers N it starts N labs side by side, one per controller (each with its own
addresses, APs and site tags; --aps, --seed and --fault are per controller), and writes a
controller profile for each (controllers/wlc1 .. wlcN, each with its confd/config.ini); the
working folder's own confd/config.ini is the first controller's.

With --jump-host the devices also get an SSH jump host (see jump_host), and the working folder
an ssh_config for it, which every `airtrace` command that COMMAND starts uses (its
--ssh-config, through AIRTRACE_SSH_CONFIG).
"""

from __future__ import annotations

import argparse
import contextlib
import dataclasses
import os
import signal
import subprocess
import sys
from datetime import datetime
from pathlib import Path

from airtrace.workspace.profiles import PROFILES_FOLDER
from airtrace.workspace.ssh_config_env import SSH_CONFIG_ENV
from airtrace.workspace.workdir import WORKDIR_ENV

from ..fleet.faults import KINDS, Fault
from ..fleet.lab_setup import LabSetup, controller_setups
from ..fleet.scenarios import demo_setup
from .config_ini import ForeignConfig, check_folder, write_config_ini
from .jump_files import JUMP_USER, check_ssh_config
from .jump_host import start_jump_host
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
        "--states-seed",
        type=int,
        default=None,
        metavar="N",
        help="keep the APs that --seed gives (names, serial numbers, addresses, sites) and draw "
        "their states with N instead: the same fleet some time later, e.g. between two checks",
    )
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
    parser.add_argument(
        "--rekey",
        type=int,
        nargs="?",
        const=1,
        default=0,
        metavar="N",
        help="give every device a new SSH host key (key generation N, default 1; the keys of "
        "each generation stay the same from run to run)",
    )
    parser.add_argument(
        "--jump-host",
        action="store_true",
        help="put the devices behind an SSH jump host too, and write ssh_config for it in the "
        "working folder (the airtrace commands run here use it)",
    )
    parser.add_argument(
        "--controllers",
        type=int,
        default=1,
        metavar="N",
        help="run N controllers side by side, each with its own APs (--aps each), and write a "
        "controller profile for each: controllers/wlc1 .. wlcN (default 1: no profiles)",
    )
    return parser


def profile_folders(workdir: Path, count: int) -> list[Path]:
    """The folders of the controller profiles that a lab of `count` controllers writes (none for
    one controller)."""
    if count == 1:
        return []
    return [workdir / PROFILES_FOLDER / f"wlc{k}" for k in range(1, count + 1)]


def _setup(args: argparse.Namespace) -> LabSetup:
    base = (
        demo_setup()
        if args.demo
        else LabSetup(aps=args.aps, seed=args.seed, states_seed=args.states_seed)
    )
    faults = base.faults if args.demo else dict(args.fault)
    return dataclasses.replace(base, faults=faults, host_key_generation=args.rekey)


def _own_folder() -> Path:
    folder = Path.cwd() / "airtrace-lab" / datetime.now().strftime("%Y%m%d-%H%M%S-%f")
    folder.mkdir(parents=True)
    return folder


def _run(command: list[str], workdir: Path, ssh_config: Path | None = None) -> int:
    """Run `command` in the foreground; Ctrl-C goes to it, and this process waits for its end."""
    env = {**os.environ, WORKDIR_ENV: str(workdir)}
    if ssh_config is not None:
        env[SSH_CONFIG_ENV] = str(ssh_config)
    previous = signal.signal(signal.SIGINT, signal.SIG_IGN)
    try:
        process = subprocess.Popen(
            command, env=env, preexec_fn=lambda: signal.signal(signal.SIGINT, previous)
        )
        returncode = process.wait()
    finally:
        signal.signal(signal.SIGINT, previous)
    return 128 - returncode if returncode < 0 else returncode


def main(argv: list[str] | None = None, workdir: Path | None = None) -> int:
    """`airtrace lab`; `workdir` is the folder to work in (None: a new folder of its own)."""
    argv = list(sys.argv[1:] if argv is None else argv)
    options, command = (
        (argv[: argv.index("--")], argv[argv.index("--") + 1 :]) if "--" in argv else (argv, [])
    )
    parser = _parser()
    args = parser.parse_args(options)
    if args.controllers != 1 and (args.demo or args.jump_host):
        parser.error("--controllers goes with neither --demo nor --jump-host")
    try:
        setups = controller_setups(_setup(args), args.controllers)
    except ValueError as error:
        parser.error(str(error))
    command = command or [os.environ.get("SHELL", "/bin/sh")]
    if workdir is not None and not workdir.is_dir():
        print(f"airtrace lab: no such working folder: {workdir}", file=sys.stderr)
        return 1
    try:
        if workdir is not None:
            for folder in [workdir, *profile_folders(workdir, args.controllers)]:
                check_folder(folder)
            if args.jump_host:
                check_ssh_config(workdir)
        enter_private_netns()
        workdir = (workdir or _own_folder()).resolve()
        with contextlib.ExitStack() as stack:
            labs = [stack.enter_context(start_lab(setup)) for setup in setups]
            lab = labs[0]
            write_config_ini(lab.config_values(), workdir)
            profiles = profile_folders(workdir, args.controllers)
            for running, folder in zip(labs, profiles, strict=False):
                write_config_ini(running.config_values(), folder)
            for running, folder in zip(labs, profiles or [workdir], strict=False):
                faulty = sum(1 for ap in running.aps if ap.fault)
                print(
                    f"airtrace lab: controller {running.fleet.wlc.name} at {running.wlc_ip}, "
                    f"{len(running.aps)} APs ({faulty} faulty); "
                    + (f"profile {folder.name}, " if profiles else "")
                    + f"working folder {workdir}",
                    file=sys.stderr,
                )
            if not args.jump_host:
                return _run(command, workdir)
            jump = stack.enter_context(start_jump_host(lab, workdir))
            print(
                f"airtrace lab: jump host at {jump.address} port {jump.port} (user {JUMP_USER}); "
                f"ssh_config {jump.ssh_config}, used by the airtrace commands run here",
                file=sys.stderr,
            )
            return _run(command, workdir, jump.ssh_config)
    except (ForeignConfig, NamespaceError, LabStartError, OSError) as error:
        print(f"airtrace lab: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
