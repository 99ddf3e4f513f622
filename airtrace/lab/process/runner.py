"""airtrace.lab.process.runner: starting and stopping a lab from Python (tests, benchmarks, CLI).

    with start_lab(LabSetup(aps=10, faults={3: Fault(HANG)})) as lab:
        ConnectHandler(device_type="cisco_ios", host=lab.wlc_ip, ...)

The lab runs in a server process of its own (or, with in_thread=True, on an event loop in a
background thread of this process), inside the private network namespace that this process must
already be in (see netns).
"""

from __future__ import annotations

import asyncio
import os
import subprocess
import sys
import threading
from collections.abc import Callable
from pathlib import Path

from ..fleet.groups import recovery_group
from ..fleet.host_keys import public_key
from ..fleet.lab_setup import Credentials, FileServer, LabSetup
from ..fleet.profiles import ApProfile, Fleet
from ..fleet.scenarios import build_fleet
from .netns import require_private_netns

PACKAGE_ROOT = Path(__file__).resolve().parents[3]  # the folder that holds the airtrace package
READY = "ready"  # what the server process prints once every device listens


class LabStartError(RuntimeError):
    pass


class Lab:
    """A running lab: where its devices are, how to log in, and what the analysis should find."""

    def __init__(self, setup: LabSetup, fleet: Fleet) -> None:
        self.setup = setup
        self.fleet = fleet
        self._process: subprocess.Popen[str] | None = None
        self._thread_stop: Callable[[], None] | None = None

    @property
    def wlc_ip(self) -> str:
        return self.fleet.wlc.ip

    @property
    def aps(self) -> tuple[ApProfile, ...]:
        return self.fleet.aps

    @property
    def credentials(self) -> Credentials:
        return self.setup.credentials

    @property
    def file_server(self) -> FileServer:
        return self.setup.file_server

    def ap(self, name: str) -> ApProfile:
        return self.fleet.ap(name)

    def host_key(self, address: str) -> str:
        """The public host key ("ssh-ed25519 AAAA...") that the device at `address` presents."""
        return public_key(self.setup, address)

    def expected_groups(self) -> dict[str, int | None]:
        """AP name -> recovery group (1 to 4, or None) that the analysis of its log gives."""
        return {ap.name: recovery_group(ap) for ap in self.fleet.aps}

    def config_values(self) -> dict[str, dict[str, str]]:
        """The settings that point the engine at this lab, by configuration section."""
        logins, server = self.setup.credentials, self.setup.file_server
        return {
            "WLC": {
                "wlc_ip": self.wlc_ip,
                "wlc_user": logins.wlc_user,
                "wlc_pasw": logins.wlc_pasw,
            },
            "AP": {
                "ap_user": logins.ap_user,
                "ap_pasw": logins.ap_pasw,
                "ap_enable": logins.ap_enable,
            },
            "FTP": {
                "ftp_proto": "SFTP",
                "ftp_addr": server.address,
                "ftp_path": "/" + server.image_path,
                "ftp_user": server.user,
                "ftp_pasw": server.password,
                "scp_port": "22",
            },
        }

    def cpu_seconds(self) -> float | None:
        """CPU time used so far by the lab's server process (None for a lab in a thread)."""
        if self._process is None:
            return None
        with open(f"/proc/{self._process.pid}/stat") as stat:
            fields = stat.read().rpartition(")")[2].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    @property
    def running(self) -> bool:
        """True until `stop` (the devices' addresses are in use while it runs)."""
        return self._process is not None or self._thread_stop is not None

    def stop(self) -> None:
        if self._process is not None:
            process, self._process = self._process, None
            process.stdin.close()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if self._thread_stop is not None:
            stop, self._thread_stop = self._thread_stop, None
            stop()

    def __enter__(self) -> Lab:
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.stop()


def start_lab(
    setup: LabSetup | None = None, *, in_thread: bool = False, ready_timeout: float = 120.0
) -> Lab:
    """Start serving `setup` (default: LabSetup()) and return once every device listens."""
    setup = setup or LabSetup()
    require_private_netns()
    lab = Lab(setup, build_fleet(setup))
    if in_thread:
        _start_in_thread(lab, ready_timeout)
    else:
        _start_process(lab, ready_timeout)
    return lab


def _start_process(lab: Lab, ready_timeout: float) -> None:
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(filter(None, (str(PACKAGE_ROOT), env.get("PYTHONPATH"))))
    process = subprocess.Popen(
        [sys.executable, "-m", "airtrace.lab.process.serve"],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        text=True,
        env=env,
    )
    lab._process = process
    process.stdin.write(lab.setup.to_json() + "\n")
    process.stdin.flush()
    answer: list[str] = []
    reader = threading.Thread(target=lambda: answer.append(process.stdout.readline()), daemon=True)
    reader.start()
    reader.join(ready_timeout)
    if answer[:1] != [READY + "\n"]:
        lab.stop()
        raise LabStartError(f"the lab's server process did not start (exit code {process.poll()})")


def _start_in_thread(lab: Lab, ready_timeout: float) -> None:
    from .server import serve_fleet

    ready = threading.Event()
    loop = asyncio.new_event_loop()
    stop_event: list[asyncio.Event] = []
    failure: list[BaseException] = []

    async def serve() -> None:
        stop_event.append(asyncio.Event())
        await serve_fleet(lab.fleet, lab.setup, ready.set, stop_event[0])

    def run() -> None:
        try:
            loop.run_until_complete(serve())
        except BaseException as error:  # reported to the caller of start_lab
            failure.append(error)
            ready.set()
        finally:
            loop.close()

    thread = threading.Thread(target=run, name="airtrace-lab", daemon=True)
    thread.start()

    def stop() -> None:
        if not loop.is_closed():
            loop.call_soon_threadsafe(stop_event[0].set)
        thread.join(10)

    lab._thread_stop = stop
    if not ready.wait(ready_timeout) or failure:
        raise LabStartError(f"the lab did not start: {failure[0] if failure else 'timed out'}")
