"""airtrace.cli.host.session_control: steering the engine's sessions from its session factory.

The engine logs in to every device through the `ConnectHandler` of its module and drives the
session it gets back; the host wraps that factory (inside the watch, so that the watch sees what
is refused here) to:
- log in to an address whose login or host key was refused once only: later attempts of the run
  fail at once, without contacting the device, so a wrong password costs one login against the
  AAA servers, not three;
- stop AP logins altogether after a number of refused logins in a row on different APs, or once
  the run is asked to stop;
- bound how long one command of a session waits for output (`--command-timeout`);
- end a command at once when the device has closed the session under it, instead of waiting out
  the read timeout on a channel that can never answer.
What the engine does with a failed login or command (its attempts, its pauses, its statuses) is
its own; it only sees the failure sooner.
"""

from __future__ import annotations

import threading
import time
import weakref
from collections.abc import Callable
from typing import Any

from ..services import reasons
from ..services.run_controls import RunControls
from .connect_watch import session_closed_under, wrap_factory
from .host_keys import HostKeyChanged

SESSION_CLOSED_TEXT = "session closed by the device"


class LoginNotTried(Exception):
    """A login that the host refused without contacting the device; `reason` says why."""

    def __init__(self, address: str, reason: str) -> None:
        super().__init__(f"{address}: not tried: {reason}")
        self.reason = reason


class SessionClosedByDevice(OSError):
    """The device closed the session while a command waited for its output."""

    def __init__(self, address: str) -> None:
        super().__init__(f"{SESSION_CLOSED_TEXT} ({address})")


class SessionControl:
    """The session-factory side of the run controls, for one command-line run."""

    def __init__(self) -> None:
        self.controls = RunControls()
        self._refused: dict[str, str] = {}  # address -> the reason its login was refused
        self._auth_streak: set[str] = set()  # addresses refused in a row, since the last login
        self._stopped = ""  # why no more logins are made ("" while they are)
        self._on_logins_failing: Callable[[], None] | None = None
        self._sessions: dict[str, weakref.ref[Any]] = {}
        self._lock = threading.Lock()

    def start_run(
        self, controls: RunControls, on_logins_failing: Callable[[], None] | None = None
    ) -> None:
        """A polling run begins: its controls, and what to do once its AP logins keep failing."""
        with self._lock:
            self.controls = controls
            self._auth_streak.clear()
            self._stopped = ""
            self._on_logins_failing = on_logins_failing

    def stop_logins(self, reason: str) -> None:
        """No further login is made in this run; each attempt fails at once with `reason`."""
        with self._lock:
            self._stopped = self._stopped or reason

    def wrap(self, factory: Callable[..., Any]) -> Callable[..., Any]:
        return wrap_factory(factory, self._failed, self._opened, before=self._refuse_early)

    def _refuse_early(self, address: str) -> None:
        with self._lock:
            reason = self._refused.get(address) or self._stopped
        if reason:
            raise LoginNotTried(address, reason)

    def _failed(self, address: str, error: Exception) -> None:
        host_key = isinstance(error, HostKeyChanged)
        cause = reasons.login_failure_reason(error)
        tripped: Callable[[], None] | None = None
        with self._lock:
            if host_key or cause == reasons.AUTHENTICATION_FAILED:
                self._refused[address] = cause
            if cause == reasons.AUTHENTICATION_FAILED:
                self._auth_streak.add(address)
                limit = self.controls.max_auth_failures
                if 0 < limit <= len(self._auth_streak):
                    tripped = self._on_logins_failing
        if tripped is not None:
            tripped()

    def _opened(self, address: str, session: Any) -> None:
        with self._lock:
            self._auth_streak.clear()
            controls = self.controls
            try:
                self._sessions[address] = weakref.ref(session)
            except TypeError:  # a session object that cannot be referenced weakly
                self._sessions.pop(address, None)
        _steer(session, address, controls)

    def close_session(self, address: str) -> None:
        """Close the SSH connection of the last session opened to `address`, if the engine left
        it open (a failed or cancelled AP keeps its session until the engine ends)."""
        with self._lock:
            ref = self._sessions.pop(address, None)
        session = ref() if ref is not None else None
        client = getattr(session, "remote_conn_pre", None)
        close = getattr(client, "close", None)
        if callable(close):
            try:
                close()
            except Exception:  # noqa: S110 (a connection that cannot close is gone already)
                pass


# The least a read may be given: netmiko takes a read timeout of 0 as "wait for ever".
_LEAST_READ_SECONDS = 1.0


def _steer(session: Any, address: str, controls: RunControls) -> None:
    """Wrap the waiting calls of one netmiko session: bounded by the command timeout, and ended
    as soon as the device closes the session."""
    steered = ("read_channel", "send_command", "send_command_timing", "enable")
    if all(callable(getattr(session, name, None)) for name in steered):
        _SteeredSession(session, address, controls)


class _SteeredSession:
    """The waiting calls of one session, replaced on the session object itself (the engine
    calls them by name). A session is used by one thread at a time."""

    def __init__(self, session: Any, address: str, controls: RunControls) -> None:
        self.session = session
        self.address = address
        self.controls = controls
        self.waiting = 0  # calls in progress that wait for a prompt
        self.command: object = None  # the last prompt-waiting command and when it was sent
        self.sent_at = 0.0
        self._read_channel = session.read_channel
        self._send_command = session.send_command
        self._send_command_timing = session.send_command_timing
        self._enable = session.enable
        session.read_channel = self.read_channel
        session.send_command = self.send_command
        session.send_command_timing = self.send_command_timing
        session.enable = self.enable

    def read_channel(self) -> Any:
        data = self._read_channel()
        # Only a call that waits for a prompt is ended early: the engine reads the channel
        # itself after a confirmed command (a reload closes the session, and that is its
        # success).
        if not data and self.waiting and session_closed_under(self.session):
            raise SessionClosedByDevice(self.address)
        return data

    def send_command(self, *args: Any, **kwargs: Any) -> Any:
        self.command, self.sent_at = _command_of(args, kwargs), time.monotonic()
        if "read_timeout" in kwargs:
            kwargs["read_timeout"] = self.controls.read_timeout(kwargs["read_timeout"])
        return self._waiting(self._send_command, args, kwargs)

    def send_command_timing(self, *args: Any, **kwargs: Any) -> Any:
        if "read_timeout" in kwargs:
            limit = self.controls.read_timeout(kwargs["read_timeout"])
            if self.controls.command_timeout is not None and _command_of(args, kwargs) == (
                self.command
            ):
                # The engine's second try of a command whose prompt never came: both tries
                # share the command's time.
                spent = time.monotonic() - self.sent_at
                limit = max(_LEAST_READ_SECONDS, limit - spent)
            kwargs["read_timeout"] = limit
        self.command = None
        return self._waiting(self._send_command_timing, args, kwargs)

    def enable(self, *args: Any, **kwargs: Any) -> Any:
        return self._waiting(self._enable, args, kwargs)

    def _waiting(self, call: Callable[..., Any], args: Any, kwargs: Any) -> Any:
        self.waiting += 1
        try:
            return call(*args, **kwargs)
        finally:
            self.waiting -= 1


def _command_of(args: tuple[Any, ...], kwargs: dict[str, Any]) -> object:
    return args[0] if args else kwargs.get("command_string")


_INSTALLED: weakref.WeakKeyDictionary[Any, SessionControl] = weakref.WeakKeyDictionary()


def install(module: Any) -> SessionControl:
    """Wrap the `ConnectHandler` of `module` once; later calls return the same control."""
    control = _INSTALLED.get(module)
    if control is None:
        control = _INSTALLED[module] = SessionControl()
        module.ConnectHandler = control.wrap(module.ConnectHandler)
    return control
