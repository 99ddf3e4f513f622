"""airtrace.lab.devices.device: one simulated device: who it is, how it behaves, who may log in."""

from __future__ import annotations

from dataclasses import dataclass

from ..fleet.faults import REFUSED_ENABLE, REFUSED_LOGIN, Fault
from ..fleet.lab_setup import LabSetup
from ..fleet.profiles import ApProfile, Fleet
from .commands import CommandSet


@dataclass(frozen=True)
class Device:
    name: str
    ip: str
    commands: CommandSet
    fleet: Fleet
    setup: LabSetup
    user: str
    password: str
    secret: str | None = None  # enable secret; None for a device that logs in privileged
    profile: ApProfile | None = None  # the AP's state; None for the controller
    fault: Fault | None = None

    def login_ok(self, user: str, password: str) -> bool:
        if self.fault and self.fault.kind == REFUSED_LOGIN:
            return False
        return user == self.user and password == self.password

    def secret_ok(self, secret: str) -> bool:
        if self.fault and self.fault.kind == REFUSED_ENABLE:
            return False
        return secret == self.secret

    def faulty(self, kind: str, command: str | None = None) -> bool:
        """True when the device has a `kind` fault (aimed at `command`, when one is given)."""
        if self.fault is None or self.fault.kind != kind:
            return False
        return command is None or self.fault.command == command
