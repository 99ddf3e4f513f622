"""airtrace.lab.devices.shared_commands: what the controller and the APs answer alike.

The client's session settings ("terminal length 0", "terminal width 511") are taken silently,
"exit", "logout" and "quit" end the session, and "reload" asks "Proceed with reload? [confirm]":
an empty answer or yes reloads (the session ends), anything else keeps the device running.
"""

from __future__ import annotations

from .commands import Dialog, Reply
from .console import Console

YES = ("y", "yes")


async def logout(console: Console, _argument: str) -> None:
    console.hang_up()


async def reload(console: Console, _argument: str) -> None:
    answer = await console.ask("Proceed with reload? [confirm]")
    if answer is None:
        return
    if answer.strip().lower() in ("", *YES):
        await console.progress(
            "\n%SYS-5-RELOAD: Reload requested. Reload Reason: Reload Command.\n", 0.1
        )
        console.hang_up()
    else:
        await console.answer("")


TERMINAL = {
    "terminal length 0": Reply(),
    "term len 0": Reply(),
    "terminal width 511": Reply(),
}
LEAVE = {"exit": Dialog(logout), "logout": Dialog(logout), "quit": Dialog(logout)}
