"""Lab test fixtures: the private namespace, labs, and sessions opened as the engine does."""

from __future__ import annotations

import pytest
from netmiko import ConnectHandler

from airtrace.lab import Fault, LabSetup, enter_private_netns, start_lab
from airtrace.lab import faults as f

# Before pytest starts any thread: from here on this process only ever meets loopback.
enter_private_netns()

# The engine's session parameters (controller: no secret, default fast_cli).
SESSION_TIMEOUTS = {"timeout": 60, "conn_timeout": 30, "banner_timeout": 30, "auth_timeout": 30}

# One AP per fault, at these positions of the fault lab; the other APs there are healthy.
FAULTS = {
    0: Fault(f.CLOSED_PORT),
    1: Fault(f.REFUSED_LOGIN),
    2: Fault(f.REFUSED_ENABLE),
    3: Fault(f.HANG, on="show boot"),
    4: Fault(f.DROP, on="show version"),
    5: Fault(f.SLOW_OUTPUT, seconds=1.5),
    6: Fault(f.LARGE_OUTPUT, on="show flash syslogs", size=3 * 1024 * 1024),
    7: Fault(f.BAD_BYTES, on="show version"),
    8: Fault(f.DROP_DURING_COPY),
    9: Fault(f.SLOW_BANNER, seconds=3.0),
    # the second "terminal length 0": the client's session preparation sent the first
    10: Fault(f.DROP, on="terminal length 0", nth=2),
}


@pytest.fixture(scope="session")
def lab():
    with start_lab(LabSetup(aps=14, seed=5)) as running:
        yield running


@pytest.fixture(scope="session")
def fault_lab():
    with start_lab(LabSetup(aps=12, seed=5, faults=FAULTS, block=1)) as running:
        yield running


class Sessions:
    """Opens sessions with the engine's parameters; the fixture disconnects them at the end."""

    def __init__(self) -> None:
        self.opened = []

    def ap(self, lab, ap, **overrides):
        logins = lab.credentials
        params = {
            "device_type": "cisco_xe",
            "host": ap.ip,
            "username": logins.ap_user,
            "password": logins.ap_pasw,
            "secret": logins.ap_enable,
            **SESSION_TIMEOUTS,
            "fast_cli": False,
            **overrides,
        }
        return self._keep(ConnectHandler(**params))

    def wlc(self, lab, **overrides):
        logins = lab.credentials
        params = {
            "device_type": "cisco_ios",
            "host": lab.wlc_ip,
            "username": logins.wlc_user,
            "password": logins.wlc_pasw,
            **SESSION_TIMEOUTS,
            **overrides,
        }
        return self._keep(ConnectHandler(**params))

    def _keep(self, conn):
        self.opened.append(conn)
        return conn


@pytest.fixture
def sessions():
    opened = Sessions()
    yield opened
    for conn in opened.opened:
        conn.disconnect()


@pytest.fixture
def ap_session(lab, sessions):
    """A privileged session to one of the lab's healthy APs."""
    conn = sessions.ap(lab, lab.aps[3])
    conn.enable()
    return conn
