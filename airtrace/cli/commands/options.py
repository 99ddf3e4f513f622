"""airtrace.cli.commands.options: the options that several commands share: the ways of naming
the APs (one per command), the run controls of the commands that poll, `--json` and `--csv
FILE`."""

from __future__ import annotations

import argparse
import functools
from collections.abc import Callable
from pathlib import Path
from typing import Any, TypeVar

import click
from click.core import ParameterSource

from ..services.ap_choice import ApNaming
from ..services.run_controls import DEFAULT_MAX_AUTH_FAILURES, RunControls
from ..services.selection import model_group_label

F = TypeVar("F", bound=Callable[..., Any])
T = TypeVar("T")

_GIVEN = "airtrace.naming_given"  # the options of the exclusive group met so far, in order
# Options of the group that narrow the inventory together rather than exclude each other.
_COMBINING = frozenset({"--site-tag", "--model-group"})


def one_way(ctx: click.Context, param: click.Parameter, value: T) -> T:
    """The callback of the options that exclude each other (but `--site-tag` and
    `--model-group`, which combine): the first one on the command line that does not go with
    those before it is a usage error. Click calls the callbacks in the order the options were
    given."""
    if param.name is None or ctx.get_parameter_source(param.name) != ParameterSource.COMMANDLINE:
        return value
    given: list[str] = ctx.meta.setdefault(_GIVEN, [])
    option = param.opts[0]
    clash = next((o for o in given if not {o, option} <= _COMBINING), None)
    if clash is not None:
        raise click.UsageError(f"argument {option}: not allowed with argument {clash}", ctx)
    given.append(option)
    return value


def _model_group(text: str) -> str:
    """A model-group label that names a four-digit model number, or "All AP Models"."""
    try:
        return model_group_label(text)
    except argparse.ArgumentTypeError as error:
        raise ValueError(str(error)) from None  # click tells it as the option's invalid value


def _apply(decorators: list[Callable[[F], F]], function: F) -> F:
    for decorator in reversed(decorators):  # the help lists them in this order
        function = decorator(function)
    return function


def by_tag_or_model(function: F) -> F:
    """`--site-tag TAG` and/or `--model-group LABEL`: APs of the controller's inventory."""
    return _apply(
        [
            click.option(
                "--site-tag",
                metavar="TAG",
                callback=one_way,
                help="only the APs that carry this site tag",
            ),
            click.option(
                "--model-group",
                metavar="LABEL",
                type=_model_group,
                callback=one_way,
                help='only the APs of a model group, e.g. "9130/9136", or "All AP Models"',
            ),
        ],
        function,
    )


def without_inventory(function: F) -> F:
    """`--retry`, `--from-list` and `--ap`: other sources of APs, none of which asks the
    controller; they exclude each other and `by_tag_or_model`."""
    return _apply(
        [
            click.option(
                "--retry",
                metavar="RUN_FOLDER",
                callback=one_way,
                help="the APs of an earlier run that failed or were not polled (its results.json)",
            ),
            click.option(
                "--from-list",
                metavar="FILE",
                callback=one_way,
                help="the APs of an AP list file, such as confd/ap_ip_list.txt written by select",
            ),
            click.option(
                "--ap",
                multiple=True,
                metavar="NAME",
                callback=one_way,
                help="an AP of the latest inventory by name or address (repeatable)",
            ),
        ],
        function,
    )


def naming(
    site_tag: str | None = None,
    model_group: str | None = None,
    retry: str | None = None,
    from_list: str | None = None,
    ap: tuple[str, ...] = (),
) -> ApNaming:
    """How a command's options named the APs."""
    return ApNaming(
        retry=retry, from_list=from_list, names=ap, site_tag=site_tag, model_group=model_group
    )


_CONTROLS = ("workers", "command_timeout", "max_failures", "max_auth_failures")


def run_controls(function: Callable[..., Any]) -> Callable[..., Any]:
    """`--workers`, `--command-timeout`, `--max-failures` and `--max-auth-failures`, handed to
    the handler as one `controls` argument."""

    @functools.wraps(function)
    def handler(*args: Any, **kwargs: Any) -> Any:
        given = {name: kwargs.pop(name) for name in _CONTROLS}
        return function(*args, controls=RunControls(**given), **kwargs)

    return _apply(
        [
            click.option(
                "--workers",
                type=click.IntRange(min=1),
                metavar="N",
                help="at most N AP sessions open at once (default and upper bound: the "
                "engine's own sizing for the number of APs)",
            ),
            click.option(
                "--command-timeout",
                type=click.FloatRange(min=1),
                metavar="SECONDS",
                help="how long one AP command may wait for its output (default: the engine's "
                "30 to 180 s; image copies keep their hour)",
            ),
            click.option(
                "--max-failures",
                type=click.IntRange(min=1),
                metavar="K",
                help="stop the run cleanly after K failed APs; the rest are not polled",
            ),
            click.option(
                "--max-auth-failures",
                type=click.IntRange(min=0),
                default=DEFAULT_MAX_AUTH_FAILURES,
                show_default=True,
                metavar="N",
                help="stop logging in to APs after N refused logins in a row on different "
                "APs (0: never)",
            ),
        ],
        handler,
    )


def json_option(function: F) -> F:
    return click.option(
        "--json",
        is_flag=True,
        help="print the records as one JSON document on stdout (messages go to stderr)",
    )(function)


def csv_option(function: F) -> F:
    return click.option(
        "--csv",
        metavar="FILE",
        type=click.Path(path_type=Path),
        help="also write the records as CSV",
    )(function)


def output_choice(json: bool = False, csv: Path | None = None) -> argparse.Namespace:
    """What `--json` and `--csv` asked for, as the presentation layer reads it."""
    return argparse.Namespace(json=json, csv=csv)
