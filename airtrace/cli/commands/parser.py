"""airtrace.cli.commands.parser: the `airtrace` command line, the stand-in for the desktop host.

Each subcommand drives the engine exactly as the host does: it builds the engine with its
callbacks, calls one operation, and shows what the engine reports.
"""

from __future__ import annotations

import argparse
import shlex
import sys
from pathlib import Path
from typing import Any

from airtrace.errors import EXPECTED, UsageError
from airtrace.workspace.workdir import chosen_workdir, resolve_workdir

from ..host.context import Context
from ..host.host_keys import MODES as HOST_KEY_MODES
from ..presentation.output import add_output_options, console_for
from ..services.safe_text import for_terminal
from ..services.selection import model_group_label
from . import config_cmd, controller_cmd, demo_cmd, exit_codes, hostkeys_cmd, poll_cmd
from .version import VersionAction

# Options before the command that take a value (how `airtrace ... lab` is told apart).
VALUE_OPTIONS = ("--workdir", "--host-keys")


def _add_selection(parser: argparse.ArgumentParser, without_inventory: bool = False):
    choice = parser.add_mutually_exclusive_group()
    choice.add_argument("--site-tag", metavar="TAG", help="only the APs that carry this site tag")
    choice.add_argument(
        "--model-group",
        metavar="LABEL",
        type=model_group_label,
        help='only the APs of a model group, e.g. "9130/9136", or "All AP Models"',
    )
    if without_inventory:  # other sources of APs, none of which asks the controller
        choice.add_argument(
            "--retry",
            metavar="RUN_FOLDER",
            help="the APs of an earlier run that failed or were not polled (its results.json)",
        )
        choice.add_argument(
            "--from-list",
            metavar="FILE",
            help="the APs of an AP list file, such as confd/ap_ip_list.txt written by select",
        )
        choice.add_argument(
            "--ap",
            action="append",
            metavar="NAME",
            help="an AP of the latest inventory by name or address (repeatable)",
        )
    return choice


# The help of every command that polls ends with the table of exit codes.
_POLLING: dict[str, Any] = {
    "epilog": exit_codes.help_text(),
    "formatter_class": argparse.RawDescriptionHelpFormatter,
}


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="airtrace",
        description="Audit the APs of a wireless LAN controller over SSH.",
        **_POLLING,
    )
    parser.add_argument(
        "--workdir",
        type=Path,
        default=None,
        help="existing folder holding confd/ and data/ (default: the current folder)",
    )
    parser.add_argument(
        "--host-keys",
        choices=HOST_KEY_MODES,
        default="pin",
        help="SSH host keys in confd/known_hosts: pin on first login and refuse a changed key "
        "(pin, the default), also refuse unknown devices (strict), or check nothing (off)",
    )
    parser.add_argument("--verbose", action="store_true", help="show the engine's log lines")
    parser.add_argument("--debug", action="store_true", help="show tracebacks of failures")
    parser.add_argument(
        "--version",
        action=VersionAction,
        help="show the versions of airtrace, its two modules, netmiko and Python, and exit",
    )
    sub = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")

    config = sub.add_parser("config", help="show or change the settings").add_subparsers(
        dest="action", required=True, metavar="ACTION"
    )
    config.add_parser("show", help="the settings, secrets masked").set_defaults(run=config_cmd.show)
    setter = config.add_parser("set", help="set one value (secrets are read without echo)")
    setter.add_argument("section")
    setter.add_argument("key")
    setter.add_argument("value", nargs="?", help="the value (not for secrets)")
    setter.set_defaults(run=config_cmd.set_value)
    importer = config.add_parser("import", help="import a legacy flat file or an INI file")
    importer.add_argument("file")
    importer.set_defaults(run=config_cmd.import_file)

    wlc = sub.add_parser("wlc", help="controller commands").add_subparsers(
        dest="action", required=True, metavar="ACTION"
    )
    wlc_run = wlc.add_parser("run", help="run the commands of a file on the controller")
    wlc_run.add_argument("commands_file")
    wlc_run.set_defaults(run=controller_cmd.wlc_run)

    inventory = sub.add_parser("inventory", help="fetch the controller's AP list")
    inventory.add_argument("--flash-check", action="store_true", help="only flash-check models")
    add_output_options(inventory, csv_file=True)
    inventory.set_defaults(run=controller_cmd.inventory)

    select = sub.add_parser("select", help="write the list of APs to work on")
    select.add_argument("--flash-check", action="store_true", help="only flash-check models")
    _add_selection(select).add_argument(
        "--list-tags", action="store_true", help="list the controller's site tags instead"
    )
    add_output_options(select)
    select.set_defaults(run=controller_cmd.select)

    poll = sub.add_parser("poll", help="run a command list on the APs", **_POLLING)
    poll.add_argument("--commands", required=True, metavar="FILE", help="one command per line")
    poll.add_argument("--device", default="AP", help="label in log file names (default AP)")
    poll.add_argument("--mode", default="AP Custom Cmd List", help="workflow name")
    poll.add_argument("--flash-check", action="store_true", help="only flash-check models")
    _add_selection(poll, without_inventory=True)
    poll.set_defaults(run=poll_cmd.poll)

    image = sub.add_parser(
        "image-download", help="copy the configured image to the APs", **_POLLING
    )
    image.add_argument("--device", default="AP", help="label in log file names (default AP)")
    _add_selection(image, without_inventory=True)
    image.set_defaults(run=poll_cmd.image_download)

    for name, run, text in (
        ("flash-check", poll_cmd.flash_check, "the whole flash check: inventory, poll, analysis"),
        ("demo", demo_cmd.demo, "the flash check against the built-in device lab"),
    ):
        command = sub.add_parser(name, help=text, **_POLLING)
        command.add_argument("--commands", metavar="FILE", help="another AP command list")
        command.add_argument("--device", default="AP", help="label in log file names")
        command.add_argument(
            "--allow-partial",
            action="store_true",
            help="run a --commands list that lacks outputs the analysis reads; "
            "the APs it cannot judge are reported as not checked",
        )
        _add_selection(command, without_inventory=name == "flash-check")
        add_output_options(command)
        command.set_defaults(run=run)

    analyze = sub.add_parser("analyze", help="analyse the AP logs of a run folder")
    analyze.add_argument("run_folder")
    add_output_options(analyze)
    analyze.set_defaults(run=poll_cmd.analyze)

    hostkeys = sub.add_parser("hostkeys", help="the pinned SSH host keys").add_subparsers(
        dest="action", required=True, metavar="ACTION"
    )
    hostkeys.add_parser("list", help="the devices and their pinned keys").set_defaults(
        run=hostkeys_cmd.list_keys
    )
    forget = hostkeys.add_parser("forget", help="drop the keys of re-imaged or replaced devices")
    forget.add_argument("addresses", nargs="+", metavar="ADDRESS")
    forget.set_defaults(run=hostkeys_cmd.forget)

    sub.add_parser("lab", help="run a command against the device lab (airtrace lab -h)")
    return parser


def _split_lab(argv: list[str]) -> tuple[list[str], list[str]] | None:
    """(options before "lab", the lab's own arguments) for `airtrace [OPTIONS] lab ...`."""
    at = 0
    while at < len(argv):
        if argv[at] == "lab":
            return argv[:at], argv[at + 1 :]
        if not argv[at].startswith("-"):
            return None
        at += 2 if argv[at] in VALUE_OPTIONS else 1
    return None


def main(argv: list[str] | None = None) -> int:
    argv = list(sys.argv[1:] if argv is None else argv)
    parser = _parser()
    lab = _split_lab(argv)
    args = parser.parse_args(lab[0] + ["lab"] if lab else argv)
    try:
        workdir = resolve_workdir(args.workdir)
    except EXPECTED as error:
        print(f"airtrace: {for_terminal(_message(error))}", file=sys.stderr)
        return 1
    if lab:
        from airtrace.lab.process.cli import main as lab_main

        return lab_main(lab[1], workdir=chosen_workdir(args.workdir))
    ctx = Context(
        workdir=workdir,
        verbose=args.verbose,
        debug=args.debug,
        host_keys=args.host_keys,
        command_line=shlex.join(["airtrace", *argv]),
        console=console_for(args),
    )
    try:
        code = args.run(ctx, args)
        for note in hostkeys_cmd.refusal_notes():
            print(f"airtrace: {for_terminal(note)}", file=sys.stderr)
        return code
    except KeyboardInterrupt:
        ctx.console.print("interrupted", style="yellow")
        return exit_codes.INTERRUPTED
    except UsageError as error:
        print(f"airtrace: {for_terminal(str(error))}", file=sys.stderr)
        return exit_codes.USAGE_ERROR
    except EXPECTED as error:
        if args.debug:
            raise
        line = hostkeys_cmd.refusal_line(error) or _message(error)
        print(f"airtrace: {for_terminal(line)}", file=sys.stderr)
        return exit_codes.EXPECTED_FAILURE
    except Exception as error:
        if args.debug:
            raise
        print(
            f"airtrace: unexpected {type(error).__name__}: {for_terminal(str(error))} "
            "(--debug shows the traceback)",
            file=sys.stderr,
        )
        return exit_codes.USAGE_ERROR


def _message(error: BaseException) -> str:
    if isinstance(error, OSError) and error.strerror:
        where = f": {error.filename}" if error.filename else ""
        return f"{error.strerror}{where}"
    return str(error)


if __name__ == "__main__":
    sys.exit(main())
