"""airtrace.cli.commands.hostkeys_cmd: `airtrace hostkeys list | forget`, the pinned SSH host
keys."""

from __future__ import annotations

from pathlib import Path

import click
from rich.table import Table

from airtrace.errors import UserError

from ..host.context import Context
from ..host.host_keys import FILE_NAME, KnownHosts
from ..host.known_hosts_format import Unreadable
from .exit_codes import ExitCode
from .launch import with_context


@click.group("hostkeys", help="the pinned SSH host keys")
def hostkeys() -> None:
    pass


def _known_hosts(ctx: Context) -> KnownHosts:
    return KnownHosts(Path(ctx.module.CONFD) / FILE_NAME)


@hostkeys.command("list", help="the devices and their pinned keys")
@with_context
def list_keys(ctx: Context) -> ExitCode:
    known = _known_hosts(ctx)
    try:
        pinned, unusable = known.pinned(), known.unusable()
    except Unreadable as error:
        raise UserError(str(error)) from None
    if not pinned and not unusable:
        ctx.console.print(f"no host keys pinned in {known.path}", markup=False, highlight=False)
        return ExitCode.SUCCEEDED
    if pinned:
        table = Table(title=str(known.path), show_edge=False, header_style="bold")
        for column in ("device", "key type", "fingerprint"):
            table.add_column(column, overflow="fold")
        for key in pinned:
            key_type = f"{key.key_type} ({key.marker})" if key.marker else key.key_type
            table.add_row(",".join(key.names), key_type, key.fingerprint)
        ctx.console.print(table)
    for line in unusable:
        ctx.console.print(
            f"line {line.number} of {known.path} cannot be used: {line.problem}; "
            f"devices it names ({line.hosts}) are refused",
            style="yellow",
            markup=False,
            highlight=False,
        )
    return ExitCode.SUCCEEDED


@hostkeys.command("forget", help="drop the keys of re-imaged or replaced devices")
@click.argument("addresses", nargs=-1, required=True, metavar="ADDRESS...")
@with_context
def forget(ctx: Context, addresses: tuple[str, ...]) -> ExitCode:
    known = _known_hosts(ctx)
    missing = []
    for address in addresses:
        try:
            removed = known.forget(address)
        except Unreadable as error:
            raise UserError(f"{error}; fix or remove it") from None
        if removed:
            ctx.console.print(f"forgot the host key of {address}", markup=False, highlight=False)
        else:
            missing.append(address)
    if missing:
        raise UserError(f"no host key pinned for {', '.join(missing)} in {known.path}")
    return ExitCode.SUCCEEDED
