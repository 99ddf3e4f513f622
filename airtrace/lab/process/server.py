"""airtrace.lab.process.server: the SSH servers of a fleet, one listener per device address.

Each device listens on port 22 of its address; a device with a closed port gets no listener. Each
device has its own ed25519 host key, derived from the lab's setup (see fleet.host_keys). The SSH
server runs without its line editor: the device's own terminal echoes what the shell reads.
"""

from __future__ import annotations

import asyncio
import contextlib
import ipaddress
import socket
import sys
import traceback
import warnings
from collections.abc import Callable
from typing import Any

with warnings.catch_warnings():
    warnings.simplefilter("ignore")  # asyncssh still names DSA keys, which cryptography deprecates
    import asyncssh

from ..devices.ap_device import ap_device
from ..devices.device import Device
from ..devices.session import Session
from ..devices.terminal import Terminal
from ..devices.wlc_device import wlc_device
from ..fleet import faults as f
from ..fleet.host_keys import private_key_der
from ..fleet.lab_setup import LabSetup
from ..fleet.profiles import Fleet
from .netns import require_private_netns

SSH_PORT = 22
BACKLOG = 1024


class DeviceServer(asyncssh.SSHServer):
    def __init__(self, device: Device) -> None:
        self._device = device

    def begin_auth(self, username: str) -> bool:
        return True  # every login needs a password

    def password_auth_supported(self) -> bool:
        return True

    def validate_password(self, username: str, password: str) -> bool:
        return self._device.login_ok(username, password)


def shell_for(device: Device) -> Callable[[asyncssh.SSHServerProcess[bytes]], object]:
    async def shell(process: asyncssh.SSHServerProcess[bytes]) -> None:
        def hang_up() -> None:
            with contextlib.suppress(OSError):
                process.exit(0)

        connection = process.channel.get_connection()
        session = Session(
            device, Terminal(process.stdin, process.stdout), hang_up, connection.abort
        )
        try:
            await session.run()
        except (OSError, asyncssh.Error):
            pass  # the client went away in the middle of an answer
        except Exception:
            traceback.print_exc(file=sys.stderr)
        finally:
            hang_up()

    return shell


def fleet_devices(fleet: Fleet, setup: LabSetup) -> list[Device]:
    return [wlc_device(fleet, setup)] + [ap_device(ap, fleet, setup) for ap in fleet.aps]


class Listener:
    """Accepts SSH connections for one device; closing it closes the port."""

    def __init__(self, close: Callable[[], None]) -> None:
        self.close = close


def _options(device: Device) -> asyncssh.SSHServerConnectionOptions:
    return asyncssh.SSHServerConnectionOptions(
        server_host_keys=[asyncssh.import_private_key(private_key_der(device.setup, device.ip))],
        line_editor=False,
        encoding=None,
        keepalive_interval=0,
        login_timeout=120,
    )


async def _listen(device: Device) -> Listener:
    if not ipaddress.ip_address(device.ip).is_loopback:
        raise ValueError(f"the lab listens on loopback addresses only, not {device.ip}")
    kwargs = {
        "server_factory": lambda: DeviceServer(device),
        "process_factory": shell_for(device),
        "options": _options(device),
    }
    if device.faulty(f.SLOW_BANNER):
        return await _listen_greeting_late(device, device.fault.delay, kwargs)
    acceptor = await asyncssh.listen(
        device.ip, SSH_PORT, backlog=BACKLOG, reuse_address=True, **kwargs
    )
    return Listener(acceptor.close)


async def _listen_greeting_late(device: Device, delay: float, kwargs: dict[str, Any]) -> Listener:
    """A listener whose SSH server sends its version line `delay` seconds after the TCP accept."""
    sock = socket.create_server((device.ip, SSH_PORT), backlog=BACKLOG)
    sock.setblocking(False)
    loop = asyncio.get_running_loop()
    pending: set[asyncio.Task[None]] = set()

    async def greet(conn: socket.socket) -> None:
        await asyncio.sleep(delay)
        with contextlib.suppress(Exception):  # the client gave up waiting
            await asyncssh.run_server(conn, **kwargs)

    async def accept() -> None:
        while True:
            conn, _ = await loop.sock_accept(sock)
            task = asyncio.create_task(greet(conn))
            pending.add(task)
            task.add_done_callback(pending.discard)

    accepting = asyncio.create_task(accept())

    def close() -> None:
        accepting.cancel()
        sock.close()

    return Listener(close)


async def serve_fleet(
    fleet: Fleet, setup: LabSetup, ready: Callable[[], None], stop: asyncio.Event
) -> None:
    """Serve every device of `fleet` until `stop` is set; call `ready` once all listen."""
    require_private_netns()  # checked where the ports are bound, in the serving thread
    listeners = []
    try:
        for device in fleet_devices(fleet, setup):
            if not device.faulty(f.CLOSED_PORT):
                listeners.append(await _listen(device))
        ready()
        await stop.wait()
    finally:
        for listener in listeners:
            listener.close()
