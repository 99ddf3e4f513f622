"""airtrace.cli.host.connect_watch: what the host learns by wrapping the engine's session factory.

The engine reports "Connection retries exhausted" whatever stopped its logins; it calls the
`ConnectHandler` it finds in its module namespace, so the host wraps that callable and sees every
attempt: the last failure's cause per address, and the session of each address, whose state
tells afterwards whether the device closed it. What the engine reports is never changed.
"""

from __future__ import annotations

import threading
import weakref
from collections.abc import Callable
from typing import Any

from ..services import reasons


class ConnectWatch:
    """Per address: the short cause of the last failed login, and the last session opened."""

    def __init__(self, log: Callable[[str], None] | None = None) -> None:
        self.log = log  # where the full text of each failed login goes
        self._causes: dict[str, str] = {}
        self._sessions: dict[str, weakref.ref[Any]] = {}
        self._lock = threading.Lock()

    def wrap(self, factory: Callable[..., Any]) -> Callable[..., Any]:
        """A session factory that calls `factory` and notes how each attempt ended."""
        return wrap_factory(factory, self._failed, self._opened)

    def _failed(self, address: str, error: Exception) -> None:
        cause = reasons.login_failure_reason(error)
        with self._lock:
            self._causes[address] = cause
        if self.log is not None:
            text = str(error).strip() or type(error).__name__
            self.log(f"[CONNECT] {address} login failed ({cause}): {type(error).__name__}: {text}")

    def _opened(self, address: str, session: Any) -> None:
        with self._lock:
            self._causes.pop(address, None)
            try:
                self._sessions[address] = weakref.ref(session)
            except TypeError:  # a session object that cannot be referenced weakly
                self._sessions.pop(address, None)

    def login_failure(self, address: str) -> str | None:
        """The short cause of the last failed login to `address`, if its last attempt failed."""
        with self._lock:
            return self._causes.get(address)

    def session_closed(self, address: str) -> bool:
        """Whether the last session opened to `address` is known to be closed (read from the
        session's state; nothing is written to the device)."""
        with self._lock:
            ref = self._sessions.get(address)
        session = ref() if ref is not None else None
        return session is not None and session_closed_under(session)


def session_closed_under(session: Any) -> bool:
    """A netmiko session's SSH channel closed, or its transport ended, under it."""
    channel = getattr(session, "remote_conn", None)
    if channel is None:
        return False  # never opened, or disconnected by the host itself
    if getattr(channel, "closed", False) or getattr(channel, "eof_received", False):
        return True
    transport = getattr(channel, "get_transport", lambda: None)()
    return transport is not None and not transport.is_active()


def wrap_factory(
    factory: Callable[..., Any],
    failed: Callable[[str, Exception], None],
    opened: Callable[[str, Any], None],
    before: Callable[[str], None] | None = None,
) -> Callable[..., Any]:
    """A session factory around `factory` that tells, by the device address, each attempt's
    start (`before`, which may refuse it by raising), failure and session."""

    def wrapped_connect_handler(*args: Any, **kwargs: Any) -> Any:
        address = str(kwargs.get("host", ""))
        if before is not None:
            before(address)
        try:
            session = factory(*args, **kwargs)
        except Exception as error:
            failed(address, error)
            raise
        opened(address, session)
        return session

    return wrapped_connect_handler


_INSTALLED: weakref.WeakKeyDictionary[Any, ConnectWatch] = weakref.WeakKeyDictionary()


def install(module: Any, log: Callable[[str], None] | None = None) -> ConnectWatch:
    """Wrap the `ConnectHandler` of `module` (whatever callable is there), once per module;
    later calls return the same watch, now logging to `log`."""
    watch = _INSTALLED.get(module)
    if watch is None:
        watch = _INSTALLED[module] = ConnectWatch()
        module.ConnectHandler = watch.wrap(module.ConnectHandler)
    watch.log = log
    return watch
