"""tests.fakes: the stand-ins that the engine tests put in place of devices, sessions, sockets,
the configuration store and the host (the fake clock is a fixture of tests/conftest.py).

The session factory is the seam replaced most: each fake AP answers its commands from a table,
can refuse logins or fail a command on demand, and records everything written to it; the fake
controller session answers from a table of replies.
"""

import os
import threading
from dataclasses import dataclass, field
from pathlib import Path

# --- the host ---------------------------------------------------------------------------------


class Recorder:
    """The host's three callbacks; log lines arrive from worker threads at once."""

    def __init__(self) -> None:
        self.lines: list[str] = []
        self.progress: list[int] = []
        self.updates: list[tuple] = []
        self._lock = threading.Lock()

    def log(self, line: str) -> None:
        with self._lock:
            self.lines.append(line)

    def on_progress(self, pct: int) -> None:
        self.progress.append(pct)

    def on_update(self, *values) -> None:
        self.updates.append(values)


# --- the configuration store ------------------------------------------------------------------


class FakeIni:
    """The part of IniStore the engine reads: get(sec, key, default="")."""

    def __init__(self, values=None):
        self.values = values or {}

    def get(self, sec, key, default=""):
        return self.values.get(sec, {}).get(key, default)


class RecordingStore:
    """Stands in for the IniStore class: records the path it was opened on."""

    def __init__(self, path):
        self.path = path


def safe_write_append(path, text):
    """_safe_write_append in plain Python, for a module that does not have it yet."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    with open(path, "a", encoding="utf-8", errors="ignore") as f:
        f.write(text)


# --- APs --------------------------------------------------------------------------------------

INVENTORY = 'NAME: "AP", DESCR: "Access Point"\nPID: AIR-AP2802I-E-K9 , VID: V01, SN: FCW1234ABCD\n'
VERSION = "AP Running Image     : 17.9.4.27\nModel Number : C9120AXI-B\n"
# How long a held command waits for its session's disconnect before it gives up.
HELD_LIMIT_SECONDS = 120


@dataclass
class FakeAp:
    """How one fake AP behaves."""

    outputs: dict = field(default_factory=dict)  # command -> text, or an exception to raise
    reads: list = field(default_factory=list)  # read_channel answers, in order; then ""
    refused_logins: int = 0  # failing ConnectHandler calls before one succeeds
    base_prompt: str = "AP-01"
    held: tuple = ()  # commands that wait until the session is disconnected, then fail
    delay: float = 0.0  # seconds each command takes (real sleeping)
    # The sign by which the session's SSH channel shows, once the scripted reads are used up,
    # that the device closed it (a FakeChannel attribute: "closed", "eof_received" or
    # "transport"); None gives the session no channel at all, as other test fakes have none.
    drops: str | None = None


@dataclass
class FakeTransport:
    active: bool = True

    def is_active(self):
        return self.active


@dataclass
class FakeChannel:
    """What a paramiko channel (netmiko's `remote_conn`) shows of a session the device closed."""

    closed: bool = False
    eof_received: bool = False
    transport: FakeTransport | None = field(default_factory=FakeTransport)

    def close_by(self, sign):
        if sign == "transport":
            self.transport.active = False
        else:
            setattr(self, sign, True)


class FakeApSession:
    """A netmiko session to a FakeAp; every call is recorded in `calls`."""

    def __init__(self, ap: FakeAp, params: dict):
        self.ap = ap
        self.params = params
        self.base_prompt = ap.base_prompt
        self.calls = []  # ("send_command", cmd, read_timeout), ("write", text), ...
        self.reads = list(ap.reads)
        self.disconnected = threading.Event()
        self.disconnects = 0
        if ap.drops is not None:
            self.remote_conn = FakeChannel()

    def enable(self):
        self.calls.append(("enable",))

    def _answer(self, kind, cmd, read_timeout):
        self.calls.append((kind, cmd, read_timeout))
        if self.ap.delay:
            self.disconnected.wait(self.ap.delay)
        if cmd in self.ap.held:
            if not self.disconnected.wait(HELD_LIMIT_SECONDS):
                raise TimeoutError(f"{cmd!r} held for {HELD_LIMIT_SECONDS} s, never disconnected")
            raise OSError("Socket is closed")
        answer = self.ap.outputs.get((kind, cmd), self.ap.outputs.get(cmd, f"{cmd} output"))
        if isinstance(answer, BaseException):
            raise answer
        return answer

    def send_command(self, cmd, read_timeout=10):
        return self._answer("send_command", cmd, read_timeout)

    def send_command_timing(self, cmd, read_timeout=10):
        return self._answer("send_command_timing", cmd, read_timeout)

    def write_channel(self, text):
        self.calls.append(("write", text))

    def read_channel(self):
        self.calls.append(("read",))
        if self.reads:
            return self.reads.pop(0)
        if self.ap.drops is not None:
            self.remote_conn.close_by(self.ap.drops)
        return ""

    def disconnect(self):
        self.disconnects += 1
        self.disconnected.set()

    @property
    def sent(self):
        return [c[1] for c in self.calls if c[0] in ("send_command", "send_command_timing")]

    @property
    def writes(self):
        return [c[1] for c in self.calls if c[0] == "write"]


class FakeFleet:
    """A stand-in for netmiko's ConnectHandler: one FakeAp per address."""

    def __init__(self):
        self.aps = {}
        self.sessions = []
        self.attempts = []
        self._lock = threading.Lock()

    def add(self, ip, **behaviour):
        ap = FakeAp(**behaviour)
        ap.outputs.setdefault("show inventory", INVENTORY)
        ap.outputs.setdefault("show version", VERSION)
        self.aps[ip] = ap
        return ap

    def __call__(self, **params):
        with self._lock:
            self.attempts.append(params)
            ap = self.aps.get(params["host"])
            if ap is None or ap.refused_logins > 0:
                if ap is not None:
                    ap.refused_logins -= 1
                raise ConnectionError(f"TCP connection to device failed: {params['host']}")
            session = FakeApSession(ap, params)
            self.sessions.append(session)
            return session

    def session(self, ip):
        return next(s for s in self.sessions if s.params["host"] == ip)


class ClosingSession:
    """An open session as shutdown finds it: records disconnect and close in a shared log, each
    raising its error when given one."""

    def __init__(self, log, name, disconnect_error=None, close_error=None):
        self.log, self.name = log, name
        self.disconnect_error, self.close_error = disconnect_error, close_error

    def disconnect(self):
        self.log.append(("disconnect", self.name))
        if self.disconnect_error:
            raise self.disconnect_error

    def close(self):
        self.log.append(("close", self.name))
        if self.close_error:
            raise self.close_error


# --- the controller ---------------------------------------------------------------------------

WLC_IP = "10.9.8.7"
UPTIME = "WLC-9800-1 uptime is 2 weeks, 3 days, 4 hours, 5 minutes"
# The log lines of a controller login that gets through.
CONNECT_LOG = [
    f"[WLC] Checking SSH port on {WLC_IP}...",
    f"[WLC] Connecting to {WLC_IP} ...",
]


class FakeWlcSession:
    """A controller session: answers send_command from a table and records every call.

    A table value that is an exception is raised instead of answered; `channel` holds what
    read_channel returns.
    """

    def __init__(self, replies, channel=""):
        self.replies = replies
        self.channel = channel
        self.calls = []

    def send_command(self, cmd, **kwargs):
        self.calls.append(("send_command", cmd, kwargs))
        reply = self.replies.get(cmd, "")
        if isinstance(reply, BaseException):
            raise reply
        return reply

    def write_channel(self, text):
        self.calls.append(("write_channel", text))

    def read_channel(self):
        self.calls.append(("read_channel",))
        return self.channel

    def disconnect(self):
        self.calls.append(("disconnect",))


class FakeFactory:
    """ConnectHandler: the first `failures` calls raise, later ones hand out `session`."""

    def __init__(self, session):
        self.session = session
        self.failures = 0
        self.error = OSError("Authentication failed.")
        self.calls = []

    def __call__(self, *args, **kwargs):
        assert not args, "the session factory takes keywords only"
        self.calls.append(kwargs)
        if len(self.calls) <= self.failures:
            raise self.error
        return self.session


# --- sockets and port checks ------------------------------------------------------------------


class FakePortCheck:
    """ssh_port_open, answering `open` and recording its arguments."""

    def __init__(self):
        self.open = True
        self.calls = []

    def __call__(self, *args, **kwargs):
        self.calls.append((args, kwargs))
        return self.open


class FakeSocket:
    """A socket whose steps go into a shared log; connect_ex answers `connect_result` (raised
    when it is an exception)."""

    def __init__(self, log, connect_result):
        self.log = log
        self.connect_result = connect_result

    def settimeout(self, value):
        self.log.append(("settimeout", value))

    def connect_ex(self, address):
        self.log.append(("connect_ex", address))
        if isinstance(self.connect_result, BaseException):
            raise self.connect_result
        return self.connect_result

    def close(self):
        self.log.append(("close",))


# --- files ------------------------------------------------------------------------------------


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def text_file(text):
    """The bytes of a text file written in text mode: the platform's line ends."""
    return text.replace("\n", os.linesep).encode()
