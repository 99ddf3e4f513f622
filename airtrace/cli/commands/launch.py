"""airtrace.cli.commands.launch: what `airtrace` was started with, and the one way a command runs:
in its working folder, with its console, its failures told in one line and its exit code."""

from __future__ import annotations

import argparse
import functools
import shlex
import sys
from collections.abc import Callable
from dataclasses import dataclass, field
from pathlib import Path
from typing import Concatenate, ParamSpec

import click

from airtrace.errors import EXPECTED, UsageError, UserError
from airtrace.workspace import profiles
from airtrace.workspace.workdir import resolve_workdir

from ..host.context import Context
from ..host.interrupt import Terminated, terminating_signals
from ..host.run_folder import kept_only_if_used
from ..presentation.output import console_for
from ..services.safe_text import for_terminal
from . import hostkey_refusals
from .controller_login import refused_login_line
from .exit_codes import ExitCode

P = ParamSpec("P")

# The commands about every controller of the working folder, which --controller does not steer.
WHOLE_FOLDER_COMMANDS = frozenset({"controllers", "fleet"})


@dataclass
class Launch:
    """The command line as given and the options before the command."""

    argv: list[str] = field(default_factory=list)
    workdir: Path | None = None
    host_keys: str = "pin"
    ssh_config: str | None = None
    verbose: bool = False
    debug: bool = False
    controller: str | None = None  # the controller profile the command works on
    command_name: str = ""  # the command after the options (config, poll ...)

    def working_folder(self) -> Path | None:
        """The working folder; None (the problem told on standard error) when it does not
        exist."""
        try:
            return resolve_workdir(self.workdir)
        except EXPECTED as error:
            say(message(error))
            return None

    def run(self, handler: Callable[[Context], ExitCode], json: bool = False) -> ExitCode:
        """Run `handler` with its context; an expected failure ends in one line on standard
        error. With `json` the console goes to standard error, standard output is the
        document's."""
        workdir = self.working_folder()
        if workdir is None:
            return ExitCode.EXPECTED_FAILURE
        try:
            engine_folder = self.engine_folder(workdir)
        except UsageError as error:
            say(str(error))
            return ExitCode.USAGE_ERROR
        except (UserError, OSError) as error:
            say(message(error))
            return ExitCode.EXPECTED_FAILURE
        ctx = Context(
            workdir=workdir,
            engine_folder=engine_folder,
            verbose=self.verbose,
            debug=self.debug,
            host_keys=self.host_keys,
            ssh_config=self.ssh_config,
            command_line=shlex.join(["airtrace", *self.argv]),
            console=console_for(argparse.Namespace(json=json)),
        )
        try:
            with terminating_signals(), kept_only_if_used(ctx):
                code = handler(ctx)
            for note in hostkey_refusals.refusal_notes():
                say(note)
            return code
        except KeyboardInterrupt as interrupt:
            ctx.console.print("interrupted", style="yellow")
            if isinstance(interrupt, Terminated):
                return ExitCode(interrupt.exit_code)
            return ExitCode.INTERRUPTED
        except UsageError as error:
            say(str(error))
            return ExitCode.USAGE_ERROR
        except EXPECTED as error:
            if self.debug:
                raise
            said = hostkey_refusals.refusal_line(error) or refused_login_line(ctx, error)
            say(said or message(error))
            return ExitCode.EXPECTED_FAILURE
        except Exception as error:
            if self.debug:
                raise
            say(f"unexpected {type(error).__name__}: {error} (--debug shows the traceback)")
            return ExitCode.USAGE_ERROR

    def engine_folder(self, workdir: Path) -> Path:
        """The engine's base folder: the working folder, or the folder of the controller profile
        named with --controller. Only `config` makes a new profile; another command naming an
        unknown one is refused with the names of those there are."""
        if self.command_name in WHOLE_FOLDER_COMMANDS:
            return workdir
        if not self.controller or self.controller == profiles.DEFAULT:
            return workdir
        folder = profiles.profile_folder(workdir, self.controller)
        if folder.is_dir():
            return folder
        if self.command_name == "config":
            (folder / "confd").mkdir(parents=True, exist_ok=True)
            return folder
        known = ", ".join(profiles.profile_names(workdir)) or "none yet"
        raise UserError(
            f"no controller profile {self.controller} in {workdir} (profiles: {known}); "
            f"'airtrace --controller {self.controller} config ...' makes it"
        )


def with_context(handler: Callable[Concatenate[Context, P], ExitCode]) -> Callable[P, ExitCode]:
    """A command's handler, given its `Context` first and then its options, run by `Launch.run`.
    A handler with a `json` option prints its document on standard output and nothing else."""

    @functools.wraps(handler)
    def command(*args: P.args, **kwargs: P.kwargs) -> ExitCode:
        launch = click.get_current_context().find_object(Launch)
        assert launch is not None, "the airtrace group sets the launch"
        return launch.run(
            lambda ctx: handler(ctx, *args, **kwargs), json=kwargs.get("json") is True
        )

    return command


def say(line: str) -> None:
    """One line of the command line's own on standard error, made safe for the terminal."""
    print(f"airtrace: {for_terminal(line)}", file=sys.stderr)


def message(error: BaseException) -> str:
    if isinstance(error, OSError) and error.strerror:
        where = f": {error.filename}" if error.filename else ""
        return f"{error.strerror}{where}"
    return str(error)
