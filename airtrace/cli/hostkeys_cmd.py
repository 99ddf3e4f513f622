"""airtrace.cli.hostkeys_cmd: `airtrace hostkeys list | forget`, and what the command line says
about devices whose host key it refused."""

from __future__ import annotations

from pathlib import Path

from rich.table import Table

from .context import Context
from .errors import UserError
from .host_keys import FILE_NAME, HostKeyChanged, KnownHosts, refused_hosts


def _known_hosts(ctx: Context) -> KnownHosts:
    return KnownHosts(Path(ctx.module.CONFD) / FILE_NAME)


def list_keys(ctx: Context, _args) -> int:
    known = _known_hosts(ctx)
    pinned = known.pinned()
    if not pinned:
        ctx.console.print(f"no host keys pinned in {known.path}", markup=False, highlight=False)
        return 0
    table = Table(title=str(known.path), show_edge=False, header_style="bold")
    for column in ("device", "key type", "fingerprint"):
        table.add_column(column, overflow="fold")
    for key in pinned:
        table.add_row(",".join(key.names), key.key_type, key.fingerprint)
    ctx.console.print(table)
    return 0


def forget(ctx: Context, args) -> int:
    known = _known_hosts(ctx)
    missing = []
    for address in args.addresses:
        if known.forget(address):
            ctx.console.print(f"forgot the host key of {address}", markup=False, highlight=False)
        else:
            missing.append(address)
    if missing:
        raise UserError(f"no host key pinned for {', '.join(missing)} in {known.path}")
    return 0


def _advice(address: str) -> str:
    return f"if the device was re-imaged or replaced: airtrace hostkeys forget {address}"


def refusal_line(error: BaseException) -> str | None:
    """The one line for an operation that failed because a device's key was refused."""
    if isinstance(error, HostKeyChanged):
        return f"{error.reason} for {error.host}: refused before login; {_advice(error.host)}"
    words = {word.strip(".,:;'\"()") for word in str(error).split()}
    for address, reason in refused_hosts().items():
        if address in words:
            return f"{reason} for {address}: refused before login; {_advice(address)}"
    return None


def refusal_notes() -> list[str]:
    """One line per reason naming the devices refused during a run that went on."""
    by_reason: dict[str, list[str]] = {}
    for address, reason in refused_hosts().items():
        by_reason.setdefault(reason, []).append(address)
    return [
        f"{reason}: {', '.join(sorted(addresses))} (refused before login; {_advice('ADDRESS')})"
        for reason, addresses in by_reason.items()
    ]
