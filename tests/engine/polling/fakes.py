"""Fakes for the AP polling tests: a session factory, scripted sessions, a store and the file
helpers (the fake clock is shared by all engine tests, in tests/conftest.py).

The session factory is the one seam replaced: each fake AP answers its commands from a table,
can refuse logins or fail a command on demand, and records everything written to it.
"""

import re
import threading
from dataclasses import dataclass, field
from pathlib import Path

INVENTORY = 'NAME: "AP", DESCR: "Access Point"\nPID: AIR-AP2802I-E-K9 , VID: V01, SN: FCW1234ABCD\n'
VERSION = "AP Running Image     : 17.9.4.27\nModel Number : C9120AXI-B\n"


class FakeIni:
    """The part of IniStore the engine reads: get(sec, key, default="")."""

    def __init__(self, values=None):
        self.values = values or {}

    def get(self, sec, key, default=""):
        return self.values.get(sec, {}).get(key, default)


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


class FakeSession:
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
            self.disconnected.wait()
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
            session = FakeSession(ap, params)
            self.sessions.append(session)
            return session

    def session(self, ip):
        return next(s for s in self.sessions if s.params["host"] == ip)


def _safe_filename(name):
    stem = re.sub(r"[^\w\-.]", "_", name).rstrip(".")[:120] if name else ""
    return stem or "UNKNOWN"


def _safe_write_append(path, text):
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    with open(path, "a", encoding="utf-8", errors="ignore") as f:
        f.write(text)


class _IniStore:
    def __init__(self, path):
        self.path = path
