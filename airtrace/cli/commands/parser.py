"""airtrace.cli.commands.parser: the `airtrace` command line, the stand-in for the desktop host.

Each command drives the engine exactly as the host does: it builds the engine with its
callbacks, calls one operation, and shows what the engine reports. The options before the
command are the `Launch` every command runs with.
"""

from __future__ import annotations

import sys
from pathlib import Path

import click

from airtrace.workspace.profiles import CONTROLLER_ENV
from airtrace.workspace.ssh_config_env import SSH_CONFIG_ENV

from ..host.host_keys import MODES as HOST_KEY_MODES
from . import (
    config_cmd,
    controller_cmd,
    controllers_cmd,
    demo_cmd,
    fleet_cmd,
    history_cmd,
    hostkeys_cmd,
    image_download_cmd,
    lab_cmd,
    poll_cmd,
    report_cmd,
)
from .launch import Launch
from .poll_cmd import POLLING_EPILOG
from .version import show_version


class InOrder(click.Group):
    """A group whose help lists its commands in the order they were added."""

    def list_commands(self, ctx: click.Context) -> list[str]:
        return list(self.commands)


@click.group(
    "airtrace",
    cls=InOrder,
    help="Audit the APs of a wireless LAN controller over SSH.",
    epilog=POLLING_EPILOG,
    context_settings={"help_option_names": ["-h", "--help"]},
)
@click.option(
    "--workdir",
    metavar="DIR",
    type=click.Path(path_type=Path),
    default=None,
    help="existing folder holding confd/ and data/ (default: the current folder)",
)
@click.option(
    "--host-keys",
    type=click.Choice(HOST_KEY_MODES),
    default="pin",
    help="SSH host keys in confd/known_hosts: pin on first login and refuse a changed key "
    "(pin, the default), also refuse unknown devices (strict), or check nothing (off)",
)
@click.option(
    "--ssh-config",
    metavar="FILE",
    type=click.Path(exists=True, dir_okay=False, resolve_path=True),
    envvar=SSH_CONFIG_ENV,
    default=None,
    help="OpenSSH client configuration for every session (ProxyJump, ProxyCommand), e.g. to "
    f"reach the devices through a jump host; host keys are checked as ever (default: "
    f"${SSH_CONFIG_ENV}, which 'airtrace lab --jump-host' sets)",
)
@click.option(
    "--controller",
    metavar="NAME",
    envvar=CONTROLLER_ENV,
    default=None,
    help="work on the controller profile NAME (controllers/NAME/ in the working folder; "
    f"'config' makes it; default: ${CONTROLLER_ENV}, else the working folder's own)",
)
@click.option("--verbose", is_flag=True, help="show the engine's log lines")
@click.option("--debug", is_flag=True, help="show tracebacks of failures")
@click.option(
    "--version",
    is_flag=True,
    expose_value=False,
    is_eager=True,
    callback=show_version,
    help="show the versions of airtrace, its two modules, netmiko and Python, and exit",
)
@click.pass_context
def airtrace(
    ctx: click.Context,
    workdir: Path | None,
    host_keys: str,
    ssh_config: str | None,
    controller: str | None,
    verbose: bool,
    debug: bool,
) -> None:
    launch = ctx.ensure_object(Launch)
    launch.workdir, launch.host_keys, launch.ssh_config = workdir, host_keys, ssh_config
    launch.controller, launch.command_name = controller, ctx.invoked_subcommand or ""
    launch.verbose, launch.debug = verbose, debug


for command in (
    config_cmd.config,
    controller_cmd.wlc,
    controller_cmd.inventory,
    controller_cmd.select,
    poll_cmd.poll,
    image_download_cmd.image_download,
    poll_cmd.flash_check_command,
    demo_cmd.demo,
    poll_cmd.analyze,
    history_cmd.runs,
    history_cmd.show,
    report_cmd.report,
    report_cmd.diff,
    history_cmd.history_group,
    hostkeys_cmd.hostkeys,
    controllers_cmd.controllers,
    fleet_cmd.fleet,
    lab_cmd.lab,
):
    airtrace.add_command(command)


def main(argv: list[str] | None = None) -> int:
    """Run one command; its exit code. A usage error is told on standard error (exit code 2),
    `--help` and `--version` end with 0."""
    argv = list(sys.argv[1:] if argv is None else argv)
    # Not click's own main: it would turn Ctrl-C into its "Aborted!", while a command tells of
    # it itself and a poll leaves with 130 once its results files are written.
    try:
        with airtrace.make_context("airtrace", list(argv), obj=Launch(argv)) as ctx:
            return int(airtrace.invoke(ctx))
    except click.exceptions.Exit as done:
        return done.exit_code
    except click.ClickException as error:
        error.show()
        return error.exit_code


if __name__ == "__main__":
    sys.exit(main())
