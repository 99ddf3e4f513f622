"""airtrace.lab.devices.terminal: the line discipline of a device's command line.

A device echoes each typed character when its shell reads it, not when it arrives: a client that
types ahead (netmiko does) must see every echo after the answer to the line before, or it takes a
doubled prompt for the real one. So the SSH server runs without a line editor and this class does
the echo. Pending echo is sent together with the next write, and a device never writes a bare
trailing carriage return (a client would then wait for more).
"""

from __future__ import annotations

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from asyncssh import SSHReader, SSHWriter

CR, LF = 0x0D, 0x0A
ERASE = (0x08, 0x7F)
TAB, BLANK = 0x09, 0x20


class Terminal:
    def __init__(self, stdin: SSHReader[bytes], stdout: SSHWriter[bytes]) -> None:
        self._stdin = stdin
        self._stdout = stdout
        self._typed = b""  # received, not yet read
        self._read_at = 0
        self._echo = bytearray()  # read, not yet echoed
        self._after_cr = False

    async def read_line(self, *, echo: bool = True) -> str | None:
        """The next typed line (None at end of input); a line ends at CR, LF or CR LF."""
        line = bytearray()
        while True:
            if self._read_at >= len(self._typed):
                self.flush()
                data = await self._stdin.read(4096)
                if not data:
                    return None
                self._typed, self._read_at = data, 0
            ch = self._typed[self._read_at]
            self._read_at += 1
            if self._after_cr and ch == LF:
                self._after_cr = False
                continue
            self._after_cr = ch == CR
            if ch in (CR, LF):
                self._echo += b"\r\n"
                return line.decode("utf-8", "replace")
            if ch in ERASE:
                if line:
                    line.pop()
                    if echo:
                        self._echo += b"\b \b"
            elif ch == TAB:  # completes the word typed so far: as a blank, for what follows
                line.append(BLANK)
                if echo:
                    self._echo.append(BLANK)
            elif ch >= 0x20:
                line.append(ch)
                if echo:
                    self._echo.append(ch)

    async def discard_input(self) -> None:
        """Swallow all input until the client goes away: a device that stopped answering."""
        self.flush()
        while await self._stdin.read(4096):
            pass

    def write(self, data: bytes) -> None:
        """Send pending echo and `data` in one write."""
        self._stdout.write(bytes(self._echo) + data)
        self._echo.clear()

    def flush(self) -> None:
        if self._echo:
            self.write(b"")

    async def drain(self) -> None:
        await self._stdout.drain()
