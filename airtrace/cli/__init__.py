"""airtrace.cli: the `airtrace` command line, the stand-in for the desktop host.

Each subcommand drives the engine exactly as the host does: it builds the engine with its
callbacks, calls one operation, and shows what the engine reports.
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

from . import config_cmd, controller_cmd, demo_cmd, poll_cmd
from .context import Context
from .errors import EXPECTED
from .output import add_output_options, console_for
from .version import VersionAction


def _add_selection(parser: argparse.ArgumentParser) -> None:
    choice = parser.add_mutually_exclusive_group()
    choice.add_argument("--site-tag", metavar="TAG", help="only the APs that carry this site tag")
    choice.add_argument(
        "--model-group", metavar="LABEL", help='only the APs of a model group, e.g. "9130/9136"'
    )


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="airtrace", description="Audit the APs of a wireless LAN controller over SSH."
    )
    parser.add_argument(
        "--workdir",
        type=Path,
        default=Path.cwd(),
        help="folder holding confd/ and data/ (default: the current folder)",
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
    _add_selection(select)
    add_output_options(select)
    select.set_defaults(run=controller_cmd.select)

    poll = sub.add_parser("poll", help="run a command list on the APs")
    poll.add_argument("--commands", required=True, metavar="FILE", help="one command per line")
    poll.add_argument("--device", default="AP", help="label in log file names (default AP)")
    poll.add_argument("--mode", default="AP Custom Cmd List", help="workflow name")
    poll.add_argument("--flash-check", action="store_true", help="only flash-check models")
    _add_selection(poll)
    poll.set_defaults(run=poll_cmd.poll)

    image = sub.add_parser("image-download", help="copy the configured image to the APs")
    image.add_argument("--device", default="AP", help="label in log file names (default AP)")
    _add_selection(image)
    image.set_defaults(run=poll_cmd.image_download)

    for name, run, text in (
        ("flash-check", poll_cmd.flash_check, "the whole flash check: inventory, poll, analysis"),
        ("demo", demo_cmd.demo, "the flash check against the built-in device lab"),
    ):
        command = sub.add_parser(name, help=text)
        command.add_argument("--commands", metavar="FILE", help="another AP command list")
        command.add_argument("--device", default="AP", help="label in log file names")
        _add_selection(command)
        command.set_defaults(run=run)

    analyze = sub.add_parser("analyze", help="analyse the AP logs of a run folder")
    analyze.add_argument("run_folder")
    add_output_options(analyze)
    analyze.set_defaults(run=poll_cmd.analyze)

    sub.add_parser("lab", help="run a command against the device lab (airtrace lab -h)")
    return parser


def main(argv: list[str] | None = None) -> int:
    argv = list(sys.argv[1:] if argv is None else argv)
    if "lab" in argv and all(a.startswith("-") for a in argv[: argv.index("lab")]):
        from airtrace.lab.cli import main as lab_main

        return lab_main(argv[argv.index("lab") + 1 :])
    args = _parser().parse_args(argv)
    ctx = Context(
        workdir=args.workdir, verbose=args.verbose, debug=args.debug, console=console_for(args)
    )
    try:
        return args.run(ctx, args)
    except KeyboardInterrupt:
        ctx.console.print("interrupted", style="yellow")
        return 130
    except EXPECTED as error:
        if args.debug:
            raise
        print(f"airtrace: {_message(error)}", file=sys.stderr)
        return 1
    except Exception as error:
        if args.debug:
            raise
        print(
            f"airtrace: unexpected {type(error).__name__}: {error} (--debug shows the traceback)",
            file=sys.stderr,
        )
        return 2


def _message(error: BaseException) -> str:
    if isinstance(error, OSError) and error.strerror:
        where = f": {error.filename}" if error.filename else ""
        return f"{error.strerror}{where}"
    return str(error)


if __name__ == "__main__":
    sys.exit(main())
