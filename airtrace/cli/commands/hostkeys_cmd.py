"""airtrace.cli.commands.hostkeys_cmd: `airtrace hostkeys list | forget`, and what the command line
says about devices whose host key it refused."""

from __future__ import annotations

from pathlib import Path

from rich.table import Table

from airtrace.errors import UserError

from ..host.context import Context
from ..host.host_keys import (
    FILE_NAME,
    HostKeyChanged,
    HostKeyPinUnusable,
    HostKeyRevoked,
    KnownHosts,
    refusals,
)
from ..host.known_hosts_format import Unreadable


def _known_hosts(ctx: Context) -> KnownHosts:
    return KnownHosts(Path(ctx.module.CONFD) / FILE_NAME)


def list_keys(ctx: Context, _args) -> int:
    known = _known_hosts(ctx)
    try:
        pinned, unusable = known.pinned(), known.unusable()
    except Unreadable as error:
        raise UserError(str(error)) from None
    if not pinned and not unusable:
        ctx.console.print(f"no host keys pinned in {known.path}", markup=False, highlight=False)
        return 0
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
    return 0


def forget(ctx: Context, args) -> int:
    known = _known_hosts(ctx)
    missing = []
    for address in args.addresses:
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
    return 0


def _advice(error: HostKeyChanged, address: str) -> str:
    if isinstance(error, HostKeyPinUnusable):
        return f"fix or remove that {error.what}"
    if isinstance(error, HostKeyRevoked):
        return "the device may be an impostor"
    return f"if the device was re-imaged or replaced: airtrace hostkeys forget {address}"


def _says_more(error: HostKeyChanged) -> bool:
    """Refusals whose detail (the line or file at fault) belongs in the one line shown."""
    return isinstance(error, (HostKeyPinUnusable, HostKeyRevoked))


def _line(error: HostKeyChanged) -> str:
    detail = f"{error.detail}; " if _says_more(error) else ""
    return (
        f"{error.reason} for {error.host}: {detail}refused before login; "
        f"{_advice(error, error.host)}"
    )


def refusal_line(error: BaseException) -> str | None:
    """The one line for an operation that failed because a device's key was refused."""
    if isinstance(error, HostKeyChanged):
        return _line(error)
    words = {word.strip(".,:;'\"()") for word in str(error).split()}
    for address, refusal in refusals().items():
        if address in words:
            return _line(refusal)
    return None


def refusal_notes() -> list[str]:
    """One line per reason (and per line at fault) naming the devices refused during a run that
    went on."""
    grouped: dict[tuple[str, str], list[HostKeyChanged]] = {}
    for refusal in refusals().values():
        detail = refusal.detail if _says_more(refusal) else ""
        grouped.setdefault((refusal.reason, detail), []).append(refusal)
    notes = []
    for (reason, detail), refused in grouped.items():
        addresses = ", ".join(sorted(error.host for error in refused))
        said = f"{detail}; " if detail else ""
        notes.append(
            f"{reason}: {addresses} ({said}refused before login; {_advice(refused[0], 'ADDRESS')})"
        )
    return notes
