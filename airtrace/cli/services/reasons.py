"""airtrace.cli.services.reasons: the short reason shown for an AP that did not succeed.

One table of reasons for the screen and results files; the engine's full text stays in the
`detail` of the results and in airtrace.log. A login that the engine gave up on ("Connection
retries exhausted") is explained by the cause that the session-factory watch saw.
"""

from __future__ import annotations

import functools

from .engine_facts import CANCELLED, FAIL_PREFIX, RETRIES_EXHAUSTED, succeeded

PORT_CLOSED = "port closed"
AUTHENTICATION_FAILED = "authentication failed"
ENABLE_REFUSED = "enable refused (check [AP] ap_enable)"
TIMED_OUT = "timed out"
SESSION_CLOSED = "session closed by device"
INTERRUPTED = "interrupted"


@functools.cache
def _login_failures() -> tuple[tuple[tuple[type[BaseException], ...], str], ...]:
    """Why a login attempt failed, by the exceptions in its chain (netmiko wraps the socket's
    error: a refused connection arrives as NetmikoTimeoutException raised while handling
    paramiko's NoValidConnectionsError, which holds the ConnectionRefusedError). The innermost
    exception of the chain that a row matches gives the reason. (Imported on first use: netmiko
    takes a while to load, and most commands never need it.)"""
    from netmiko.exceptions import NetmikoTimeoutException, ReadTimeout
    from paramiko.ssh_exception import AuthenticationException

    return (
        ((ConnectionRefusedError,), PORT_CLOSED),
        ((AuthenticationException,), AUTHENTICATION_FAILED),
        ((ConnectionResetError, BrokenPipeError, EOFError), SESSION_CLOSED),
        ((TimeoutError, NetmikoTimeoutException, ReadTimeout), TIMED_OUT),
    )


# Fragments of the engine's failure texts (netmiko's and the engine's own wording), in order.
_FAILURE_TEXTS: tuple[tuple[str, str], ...] = (
    ("failed to enter enable mode", ENABLE_REFUSED),
    ("session closed by the device", SESSION_CLOSED),
    ("socket is closed", SESSION_CLOSED),
    ("pattern not detected", TIMED_OUT),
    ("timer expired", TIMED_OUT),
    ("timed out", TIMED_OUT),
    ("timed-out", TIMED_OUT),
)


def first_line(text: str) -> str:
    return next((line.strip() for line in text.splitlines() if line.strip()), "")


def _chain(error: BaseException) -> list[BaseException]:
    """The error, what it was raised from, and so on inward. paramiko's NoValidConnectionsError
    holds the socket's own errors (one per address tried) in its `errors` dict."""
    seen: list[BaseException] = []
    waiting: list[BaseException] = [error]
    while waiting:
        current = waiting.pop(0)
        if any(current is s for s in seen):
            continue
        seen.append(current)
        inner = getattr(current, "errors", None)
        if isinstance(inner, dict):
            waiting.extend(e for e in inner.values() if isinstance(e, BaseException))
        following = current.__cause__ or current.__context__
        if following is not None:
            waiting.append(following)
    return seen


def login_failure_reason(error: BaseException) -> str:
    """The short reason of one failed login attempt.

    An exception that carries a text attribute `reason` (raised by a host-side layer around the
    session factory, such as host-key pinning) gives that reason as it is.
    """
    chain = _chain(error)
    for item in chain:
        given = getattr(item, "reason", None)
        if isinstance(given, str) and given:
            return given
    # Innermost first: the socket's own error says more than netmiko's wrapper around it.
    for item in reversed(chain):
        for kinds, reason in _login_failures():
            if isinstance(item, kinds):
                return reason
        if isinstance(item, OSError) and item.errno is not None:
            return first_line(str(item))  # another socket error, such as no route to the host
    text = next((first_line(str(item)) for item in reversed(chain) if str(item).strip()), "")
    folded = text.lower()  # paramiko's own words for a session that ended under it
    return next((reason for fragment, reason in _FAILURE_TEXTS if fragment in folded), text)


def status_reason(status: str, login_failure: str | None = None, closed: bool = False) -> str:
    """The short reason for an engine status: empty for a success.

    `login_failure` is the cause of the AP's last failed login, `closed` whether its session is
    known to be closed under the engine.
    """
    if succeeded(status):
        return ""
    if status == CANCELLED:
        return INTERRUPTED
    text = status[len(FAIL_PREFIX) :] if status.startswith(FAIL_PREFIX) else status
    if text == RETRIES_EXHAUSTED and login_failure:
        return login_failure
    folded = text.lower()
    matched = next((reason for fragment, reason in _FAILURE_TEXTS if fragment in folded), None)
    if closed and matched != ENABLE_REFUSED:
        return SESSION_CLOSED  # a dead session explains the timeout that netmiko then reports
    return matched or first_line(text)
