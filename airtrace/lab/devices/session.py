"""airtrace.lab.devices.session: one login session on a device's command line, faults included."""

from __future__ import annotations

import asyncio
from collections import Counter
from collections.abc import Callable
from typing import TYPE_CHECKING

from ..fleet import faults as f
from .commands import INVALID_INPUT, Dialog, Found, apply_filter
from .device import Device
from .terminal import Terminal

if TYPE_CHECKING:
    from ..fleet.lab_setup import LabSetup
    from ..fleet.profiles import ApProfile, Fleet

# A line of "show version" that carries bytes a UTF-8 reader cannot decode.
BAD_BYTES_LINE = b"Last crash info    : \xff\xfe watchdog \xc3( in \x80task \xed\xa0\x80 0x1f\r\n"
TRICKLE_PIECES = 5


class Session:
    """Reads command lines and answers them; to the command handlers it is their Console."""

    def __init__(
        self,
        device: Device,
        terminal: Terminal,
        hang_up: Callable[[], None],
        abort: Callable[[], None],
    ) -> None:
        self.device = device
        self.terminal = terminal
        self.mode = device.commands.first_mode
        self.settings: dict[str, str] = {}  # what the user set in this session
        self.command = ""  # the command line being answered
        self._given: Counter[str] = Counter()  # how often each command was given
        self.ended = False
        self._hang_up = hang_up
        self._abort = abort

    @property
    def prompt(self) -> str:
        return self.device.commands.prompt(self.mode, self.device.name)

    @property
    def profile(self) -> ApProfile | None:
        return self.device.profile

    @property
    def fleet(self) -> Fleet:
        return self.device.fleet

    @property
    def setup(self) -> LabSetup:
        return self.device.setup

    def secret_ok(self, secret: str) -> bool:
        return self.device.secret_ok(secret)

    def faulty(self, kind: str) -> bool:
        return self.device.faulty(kind)

    async def run(self) -> None:
        self.terminal.write(b"\r\n" + self.prompt.encode())
        while not self.ended:
            line = await self.terminal.read_line()
            if line is None:
                return
            self.command = " ".join(line.split())
            self._given[self.command] += 1
            if not self.command:
                self.terminal.write(self.prompt.encode())  # a bare Enter is answered at once
            elif self._hit(f.HANG):
                await self.terminal.discard_input()
                return
            else:
                await self.execute(line)

    async def execute(self, line: str) -> None:
        found = INVALID_INPUT if self._hit(f.REJECT) else self.device.commands.find(self.mode, line)
        if isinstance(found, str):
            marker = " " * (len(self.prompt) + len(line) - len(line.lstrip())) + "^\n"
            await self.answer((marker if "^" in found else "") + found + "\n")
        elif isinstance(found.action, Dialog):
            await found.action.run(self, found.argument)
        else:
            await self._reply(found)

    async def _reply(self, found: Found) -> None:
        output = found.action.render(self, found.argument)
        if found.action.mode:
            self.mode = found.action.mode
        await self.answer(apply_filter(output, found.line_filter))

    async def answer(self, output: str) -> None:
        """Print the answer to the current command, then the prompt: one write unless faulty."""
        text = output if not output or output.endswith("\n") else output + "\n"
        data = text.replace("\n", "\r\n").encode()
        if self._hit(f.LARGE_OUTPUT):
            data += _filler(self.device.fault.target_size - len(data))
        if self._hit(f.BAD_BYTES):
            first_line_end = data.find(b"\n", 2) + 1
            data = data[:first_line_end] + BAD_BYTES_LINE + data[first_line_end:]
        data += self.prompt.encode()
        if self._hit(f.DROP):
            await self.drop_after(data[: data.rfind(b"\n", 0, len(data) // 2) + 1])
        elif self.faulty(f.SLOW_OUTPUT) and text:
            await self._trickle(data, self.device.fault.delay)
        else:
            self.terminal.write(data)
            if len(data) > 65536:
                await self.terminal.drain()

    def _hit(self, kind: str) -> bool:
        """True when a `kind` fault aims at this giving of the current command."""
        fault = self.device.fault
        hit = self.device.faulty(kind, self.command)
        return hit and self._given[self.command] == fault.nth

    async def ask(self, question: str, *, echo: bool = True) -> str | None:
        self.terminal.write(question.encode())
        return await self.terminal.read_line(echo=echo)

    async def progress(self, text: str, seconds: float) -> None:
        self.terminal.write(text.replace("\n", "\r\n").encode())
        await asyncio.sleep(seconds)

    def hang_up(self) -> None:
        self.terminal.flush()
        self.ended = True
        self._hang_up()

    async def drop_after(self, data: bytes) -> None:
        self.terminal.write(data)
        await self.terminal.drain()
        await asyncio.sleep(0.2)  # let the bytes leave before the connection goes
        self.ended = True
        self._abort()

    async def _trickle(self, data: bytes, seconds: float) -> None:
        """Send `data` in a few pieces over `seconds`, each piece after its share of the wait."""
        self.terminal.flush()  # the echo is never late
        step = max(1, len(data) // TRICKLE_PIECES)
        pieces, start = [], 0
        while start < len(data):
            end = data.find(b"\n", start + step) + 1 or len(data)  # cut after LF, never after CR
            pieces.append(data[start:end])
            start = end
        for piece in pieces:
            await asyncio.sleep(seconds / len(pieces))
            self.terminal.write(piece)


def _filler(size: int) -> bytes:
    """Neutral lines of about `size` bytes that no reader of the answer looks for."""
    line_count = max(0, size) // 72 + 1
    return b"".join(
        b"%08d  %08x  0000 0000 0000 0000 0000 0000 0000 0000  ................\r\n" % (i, i * 64)
        for i in range(line_count)
    )
