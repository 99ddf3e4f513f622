"""The short reasons of failed APs: from the engine's status texts and from failed logins."""

from __future__ import annotations

import errno

import pytest
from netmiko.exceptions import NetmikoAuthenticationException, NetmikoTimeoutException, ReadTimeout
from paramiko.ssh_exception import NoValidConnectionsError

from airtrace.cli.services import reasons

ENABLE_TEXT = (
    "Fail: Failed to enter enable mode. Please ensure you pass the 'secret' argument to "
    "ConnectHandler."
)
TIMER_TEXT = (
    "Fail: \n\nread_channel_timing's absolute timer expired.\n\nThe network device was "
    "continually outputting data for longer than 180\nseconds.\n"
)
PATTERN_TEXT = "Fail: \n\nPattern not detected: 'AP\\-0001\\#' in output.\n\nThings you might try"


@pytest.mark.parametrize(
    ("status", "login_failure", "closed", "reason"),
    [
        ("Success", None, False, ""),
        ("Cancelled", None, False, "interrupted"),
        ("Fail: Connection retries exhausted", "port closed", False, "port closed"),
        ("Fail: Connection retries exhausted", None, False, "Connection retries exhausted"),
        (ENABLE_TEXT, None, False, "enable refused (check [AP] ap_enable)"),
        (ENABLE_TEXT, None, True, "enable refused (check [AP] ap_enable)"),
        (TIMER_TEXT, None, False, "timed out"),
        (PATTERN_TEXT, None, False, "timed out"),
        ("Fail: Command timed out", None, False, "timed out"),
        ("Fail: Socket is closed", None, False, "session closed by device"),
        ("Fail: Session closed by the device", None, False, "session closed by device"),
        # netmiko times out on a session that the device had closed: the closed session tells.
        (PATTERN_TEXT, None, True, "session closed by device"),
        (
            "Fail: [Errno 28] No space left on device\nmore",
            None,
            False,
            "[Errno 28] No space left on device",
        ),
        ("Failed", None, False, "Failed"),
        ("Fail: \n  \n", None, False, ""),  # a failure without words has no reason to show
    ],
)
def test_status_reasons(status, login_failure, closed, reason):
    assert reasons.status_reason(status, login_failure, closed) == reason


def _raised(error: BaseException, inside: BaseException | None = None) -> BaseException:
    """`error` as netmiko raises it: inside an `except` of `inside`, so chained to it."""
    try:
        try:
            if inside is not None:
                raise inside
        except BaseException:
            raise error  # noqa: B904 (the implicit chain is what netmiko leaves)
        raise error
    except BaseException as raised:
        return raised


class HostKeyChanged(Exception):
    reason = "host key changed"


class CodedReason(Exception):
    reason = 7  # not a text: the error's own words are the reason


refused = NoValidConnectionsError(
    {("10.0.0.1", 22): ConnectionRefusedError(errno.ECONNREFUSED, "Connection refused")}
)
unreachable = NoValidConnectionsError(
    {("10.0.0.1", 22): OSError(errno.EHOSTUNREACH, "No route to host")}
)


@pytest.mark.parametrize(
    ("error", "reason"),
    [
        (
            _raised(NetmikoTimeoutException("TCP connection to device failed."), refused),
            "port closed",
        ),
        (
            _raised(NetmikoTimeoutException("TCP connection ..."), TimeoutError("timed out")),
            "timed out",
        ),
        (
            _raised(NetmikoAuthenticationException("Authentication to device failed.")),
            "authentication failed",
        ),
        (_raised(ReadTimeout("Pattern not detected: 'terminal width 511'")), "timed out"),
        (
            _raised(NetmikoTimeoutException("TCP connection ..."), unreachable),
            "[Errno 113] No route to host",
        ),
        (_raised(EOFError()), "session closed by device"),
        (_raised(OSError("Socket is closed")), "session closed by device"),  # dropped in login
        # a host-side layer around the session factory names its own reason
        (
            _raised(HostKeyChanged("the host key of 10.0.0.1 differs from confd/known_hosts")),
            "host key changed",
        ),
        (_raised(RuntimeError("wrapped"), HostKeyChanged("x")), "host key changed"),
        (_raised(CodedReason("code seven")), "code seven"),
        # no known kind or words: the first line of the innermost error that has text
        (_raised(RuntimeError("Something odd\nsecond line")), "Something odd"),
        (_raised(RuntimeError("outer words"), ValueError(" ")), "outer words"),
        (_raised(RuntimeError()), ""),
        # one socket error shared by two addresses is followed once, and the rest still are
        (
            NoValidConnectionsError(
                {
                    ("10.0.0.1", 22): (shared := RuntimeError("shared")),
                    ("10.0.0.2", 22): shared,
                    ("10.0.0.3", 22): ConnectionRefusedError(errno.ECONNREFUSED, "refused"),
                }
            ),
            "port closed",
        ),
    ],
    ids=[
        "refused",
        "timeout",
        "auth",
        "no-echo",
        "unreachable",
        "eof",
        "socket-closed",
        "reason-attr",
        "chained-reason",
        "reason-not-text",
        "unknown-words",
        "blank-inner",
        "no-words",
        "shared-error",
    ],
)
def test_login_failure_reasons(error, reason):
    assert reasons.login_failure_reason(error) == reason
