"""airtrace.lab.process.jump_host: an SSH jump host in front of a lab's devices.

    with start_jump_host(lab, folder) as jump:
        ...  # ssh -F folder/ssh_config -W 127.12.0.1:22 airtrace-lab-jump
        jump.forwards()  # ["127.12.0.1:22"]

It listens on port 22 of its own address (`LabSetup.jump_host_address`) with a host key made for
this run, and admits one login, by the public key of a client key pair also made for this run
(see jump_files, which writes them and the ssh_config that uses them); there is no password. All
it does for that login is forward a connection (direct-tcpip, what ProxyJump and `ssh -W` ask
for) to port 22 of one of the lab's devices: a forward elsewhere, a shell, a command or a
listening port is refused. Every forward and every refusal is counted and logged in
jump_host.log of the folder.

It runs on an event loop of its own, in a thread of the calling process, inside the lab's
private network namespace.
"""

from __future__ import annotations

import asyncio
import ipaddress
import threading
import warnings
from pathlib import Path

with warnings.catch_warnings():
    warnings.simplefilter("ignore")  # asyncssh still names DSA keys, which cryptography deprecates
    import asyncssh

from airtrace.workspace.atomic_files import open_for_append

from .jump_files import JUMP_USER, JumpLogin, write_jump_files
from .netns import require_private_netns
from .runner import Lab, LabStartError

SSH_PORT = 22
LOG_FILE = "jump_host.log"


class JumpHost:
    """A running jump host: where it listens, and the forwards it made and refused."""

    def __init__(self, lab: Lab, folder: Path) -> None:
        self.address = lab.setup.jump_host_address
        self.port = SSH_PORT
        fleet = lab.fleet
        self.devices = frozenset([fleet.wlc.ip, *(ap.ip for ap in fleet.aps)])
        self.log_path = Path(folder) / LOG_FILE
        self._host_key = asyncssh.generate_private_key("ssh-ed25519")
        self._client_key = asyncssh.generate_private_key("ssh-ed25519")
        self._forwards: list[str] = []
        self._refused: list[str] = []
        self._lock = threading.Lock()
        self._stop: asyncio.Event | None = None
        self._loop: asyncio.AbstractEventLoop | None = None
        self._thread: threading.Thread | None = None
        # The devices are named by pattern: the controller's address and the APs' block.
        ap_block = lab.setup.ap_address(0).rsplit(".", 2)[0]
        self.ssh_config = write_jump_files(
            Path(folder),
            JumpLogin(
                self.address,
                self.port,
                self._host_key.export_public_key("openssh"),
                self._client_key.export_private_key("openssh"),
            ),
            [fleet.wlc.ip, f"{ap_block}.*"],
        )

    def forwards(self) -> list[str]:
        """The destinations ("address:port") of the forwards made so far, in order."""
        with self._lock:
            return list(self._forwards)

    def refused(self) -> list[str]:
        """The destinations of the forwards refused so far, in order."""
        with self._lock:
            return list(self._refused)

    def admits(self, host: str, port: int) -> bool:
        """Whether a forward to `host`:`port` may be made (and note it either way)."""
        allowed = port == SSH_PORT and _address(host) in self.devices
        destination = f"{host}:{port}"
        with self._lock:
            (self._forwards if allowed else self._refused).append(destination)
            count = len(self._forwards) if allowed else len(self._refused)
        self._log(f"{'forward' if allowed else 'refused forward'} {count}: {destination!r}")
        return allowed

    def _log(self, line: str) -> None:
        with open_for_append(self.log_path) as log:
            log.write(line + "\n")

    def knows(self, username: str, key: asyncssh.SSHKey) -> bool:
        return bool(username == JUMP_USER and key.public_data == self._client_key.public_data)

    async def serve(self, ready: threading.Event) -> None:
        require_private_netns()  # checked where the port is bound, in the serving thread
        self._stop = asyncio.Event()
        acceptor = await asyncssh.listen(
            self.address,
            self.port,
            server_factory=lambda: _JumpServer(self),
            server_host_keys=[self._host_key],
            keepalive_interval=0,
            login_timeout=30,
            reuse_address=True,
        )
        self._log(f"jump host listening on {self.address} port {self.port}")
        ready.set()
        try:
            await self._stop.wait()
        finally:
            acceptor.close()

    def stop(self) -> None:
        loop, thread, self._thread = self._loop, self._thread, None
        if loop is None or thread is None:
            return
        if self._stop is not None and not loop.is_closed():
            loop.call_soon_threadsafe(self._stop.set)
        thread.join(10)

    def __enter__(self) -> JumpHost:
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.stop()


def _address(host: str) -> str | None:
    """`host` as an IP address in its usual form; None for a name (never forwarded to)."""
    try:
        return str(ipaddress.ip_address(host))
    except ValueError:
        return None


class _JumpServer(asyncssh.SSHServer):
    def __init__(self, jump: JumpHost) -> None:
        self._jump = jump

    def begin_auth(self, username: str) -> bool:
        return True  # every login needs the client key

    def public_key_auth_supported(self) -> bool:
        return True

    def validate_public_key(self, username: str, key: asyncssh.SSHKey) -> bool:
        return self._jump.knows(username, key)

    def connection_requested(
        self, dest_host: str, dest_port: int, orig_host: str, orig_port: int
    ) -> bool:
        if self._jump.admits(dest_host, dest_port):
            return True  # asyncssh connects to the device and relays the data
        raise asyncssh.ChannelOpenError(
            asyncssh.OPEN_ADMINISTRATIVELY_PROHIBITED,
            "this jump host forwards only to port 22 of the lab's devices",
        )


def start_jump_host(lab: Lab, folder: Path, ready_timeout: float = 30.0) -> JumpHost:
    """Write the jump host's files into `folder` and serve it beside the running `lab`;
    returns once it listens."""
    jump = JumpHost(lab, folder)
    ready = threading.Event()
    failure: list[BaseException] = []
    loop = asyncio.new_event_loop()

    def run() -> None:
        try:
            loop.run_until_complete(jump.serve(ready))
        except BaseException as error:  # reported to the caller
            failure.append(error)
            ready.set()
        finally:
            loop.close()

    jump._loop = loop
    jump._thread = threading.Thread(target=run, name="airtrace-lab-jump-host", daemon=True)
    jump._thread.start()
    if not ready.wait(ready_timeout) or failure:
        jump.stop()
        why = failure[0] if failure else "timed out"
        raise LabStartError(f"the jump host did not start: {why}")
    return jump
