"""airtrace.lab.devices.console: what a command handler may do on the command line that it answers.

The handlers in a device's command table (show outputs, settings, dialogs, transfers) see the
device, the fleet and the session only through this: they read the state they report, print,
ask, and end or break the session. A login session on a device's command line implements it.
"""

from __future__ import annotations

from typing import TYPE_CHECKING, Protocol

if TYPE_CHECKING:
    from ..fleet.lab_setup import LabSetup
    from ..fleet.profiles import ApProfile, Fleet


class Console(Protocol):
    mode: str  # the mode the command line is in; a dialog may move it
    settings: dict[str, str]  # what the user set in this session ("ip sftp username", ...)

    @property
    def profile(self) -> ApProfile | None:
        """The AP's state; None on the controller."""
        ...

    @property
    def fleet(self) -> Fleet: ...

    @property
    def setup(self) -> LabSetup:
        """What the lab was asked to be: its file server, its controller's table layout..."""
        ...

    def secret_ok(self, secret: str) -> bool: ...

    def faulty(self, kind: str) -> bool:
        """True when the device has a fault of `kind`."""
        ...

    async def answer(self, output: str) -> None:
        """Print the answer to the current command, then the prompt."""
        ...

    async def ask(self, question: str, *, echo: bool = True) -> str | None:
        """Print `question` and read the answer line (None when the client went away)."""
        ...

    async def progress(self, text: str, seconds: float) -> None:
        """Print part of a long answer, then let `seconds` pass."""
        ...

    def hang_up(self) -> None:
        """End the session as the device does (logout, reload)."""
        ...

    async def drop_after(self, data: bytes) -> None:
        """Send `data`, then break the connection as a failing device or network does."""
        ...
