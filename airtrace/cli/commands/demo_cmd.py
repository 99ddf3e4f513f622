"""airtrace.cli.commands.demo_cmd: `airtrace demo`, the whole flash check against the device lab.

Starts the lab's demo fleet (a controller with about 40 APs in mixed states, two of them faulty)
in a private network namespace, writes a configuration that points at it into a fresh working
folder, and runs the flash check through the engine as an engineer would.
"""

from __future__ import annotations

from datetime import datetime
from pathlib import Path

import click

from ..host.context import Context
from .exit_codes import ExitCode
from .launch import with_context
from .options import by_tag_or_model, json_option, naming
from .poll_cmd import POLLING_EPILOG, flash_check, flash_check_options


@click.command(
    "demo", help="the flash check against the built-in device lab", epilog=POLLING_EPILOG
)
@flash_check_options
@by_tag_or_model
@json_option
@with_context
def demo(
    ctx: Context,
    commands: str | None,
    device: str,
    allow_partial: bool,
    site_tag: str | None,
    model_group: str | None,
    json: bool,
) -> ExitCode:
    from airtrace.lab.fleet.scenarios import demo_setup
    from airtrace.lab.process.config_ini import write_config_ini
    from airtrace.lab.process.netns import enter_private_netns
    from airtrace.lab.process.runner import start_lab

    workdir = ctx.workdir / "airtrace-demo" / datetime.now().strftime("%Y%m%d-%H%M%S-%f")
    workdir.mkdir(parents=True)
    run = Context(
        workdir=workdir,
        verbose=ctx.verbose,
        debug=ctx.debug,
        command_line=ctx.command_line,
        host_keys=ctx.host_keys,
        console=ctx.console,
    )
    enter_private_netns()
    with start_lab(demo_setup()) as lab:
        write_config_ini(lab.config_values(), workdir)
        ctx.console.print(
            f"lab: controller {lab.fleet.wlc.name} at {lab.wlc_ip} with {len(lab.aps)} APs; "
            f"working folder {_relative(workdir)}",
            markup=False,
            highlight=False,
        )
        named = naming(site_tag, model_group)
        return flash_check(run, commands, device, allow_partial, named, json)


def _relative(path: Path) -> str:
    try:
        return str(path.relative_to(Path.cwd()))
    except ValueError:
        return str(path)
