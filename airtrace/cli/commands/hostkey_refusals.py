"""airtrace.cli.commands.hostkey_refusals: what the command line says about devices whose host
key it refused."""

from __future__ import annotations

from ..host.host_keys import HostKeyChanged, HostKeyPinUnusable, HostKeyRevoked, refusals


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
