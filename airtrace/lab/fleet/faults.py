"""airtrace.lab.fleet.faults: the misbehaviours a lab device can be given.

A fault is opt-in and belongs to one device. `on` names the command whose answer goes wrong
(for the faults that hit one command) and `nth` which giving of it in a session (the client's
own session preparation sends "terminal width 511" and "terminal length 0" once already);
`seconds` and `size` tune the slow and large faults.
"""

from __future__ import annotations

from dataclasses import dataclass

CLOSED_PORT = "closed_port"  # nothing listens on the device's address
REFUSED_LOGIN = "refused_login"  # every password is wrong
REFUSED_ENABLE = "refused_enable"  # every enable secret is wrong ("% Bad secrets")
HANG = "hang"  # the device echoes the command `on`, then neither answers nor echoes again
DROP = "drop"  # the connection breaks half-way through the answer to `on`
SLOW_OUTPUT = "slow_output"  # every answer trickles in over `seconds`
LARGE_OUTPUT = "large_output"  # the answer to `on` grows to `size` bytes
BAD_BYTES = "bad_bytes"  # the answer to `on` holds bytes that are not UTF-8
DROP_DURING_COPY = "drop_during_copy"  # the connection breaks in the middle of a transfer
SLOW_BANNER = "slow_banner"  # the SSH server greets `seconds` late
REJECT = "reject"  # the device refuses the command `on` as invalid input, with its caret line

KINDS = (
    CLOSED_PORT,
    REFUSED_LOGIN,
    REFUSED_ENABLE,
    HANG,
    DROP,
    SLOW_OUTPUT,
    LARGE_OUTPUT,
    BAD_BYTES,
    DROP_DURING_COPY,
    SLOW_BANNER,
    REJECT,
)

# The command each one-command fault hits unless told otherwise.
DEFAULT_COMMAND = {
    HANG: "show version",
    DROP: "show version",
    LARGE_OUTPUT: "show flash syslogs",
    BAD_BYTES: "show version",
    REJECT: "show image integrity",
}
DEFAULT_SECONDS = {SLOW_OUTPUT: 2.0, SLOW_BANNER: 5.0}
DEFAULT_LARGE_SIZE = 4 * 1024 * 1024


@dataclass(frozen=True)
class Fault:
    kind: str
    on: str | None = None
    seconds: float | None = None
    size: int | None = None
    nth: int = 1

    def __post_init__(self) -> None:
        if self.kind not in KINDS:
            raise ValueError(f"unknown fault kind {self.kind!r}; known: {', '.join(KINDS)}")
        if self.nth < 1:
            raise ValueError("nth counts from 1")

    @property
    def command(self) -> str | None:
        """The command this fault hits, or None when it is not tied to one command."""
        return self.on or DEFAULT_COMMAND.get(self.kind)

    @property
    def delay(self) -> float:
        return self.seconds if self.seconds is not None else DEFAULT_SECONDS.get(self.kind, 0.0)

    @property
    def target_size(self) -> int:
        return self.size or DEFAULT_LARGE_SIZE
