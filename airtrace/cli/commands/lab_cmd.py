"""airtrace.cli.commands.lab_cmd: `airtrace [OPTIONS] lab ...`, every argument after `lab` handed
as it is to the lab's own command line."""

from __future__ import annotations

import click

from airtrace.workspace.workdir import chosen_workdir

from .exit_codes import ExitCode
from .launch import Launch


class PassThrough(click.Command):
    """A command whose arguments all go, untouched, to the one argument that collects them."""

    def parse_args(self, ctx: click.Context, args: list[str]) -> list[str]:
        # Click drops a "--" met before the first plain argument, and the lab's parser needs it
        # (`airtrace lab --demo -- COMMAND`); the "--" put in front is the one click drops.
        return super().parse_args(ctx, ["--", *args])


@click.command(
    "lab",
    cls=PassThrough,
    help="run a command against the device lab (airtrace lab -h)",
    add_help_option=False,
    context_settings={"ignore_unknown_options": True, "allow_interspersed_args": False},
)
@click.argument("lab_args", nargs=-1, type=click.UNPROCESSED)
@click.pass_obj
def lab(launch: Launch, lab_args: tuple[str, ...]) -> int:
    """The lab's exit code is that of the command it ran."""
    if launch.working_folder() is None:
        return ExitCode.EXPECTED_FAILURE
    from airtrace.lab.process.cli import main as lab_main

    return lab_main(list(lab_args), workdir=chosen_workdir(launch.workdir))
