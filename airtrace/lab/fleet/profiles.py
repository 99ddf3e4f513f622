"""airtrace.lab.fleet.profiles: the state of each simulated device, as its commands report it."""

from __future__ import annotations

from dataclasses import dataclass

from .catalogue import INTEGRITY_ITEMS, MODELS, ApModel
from .faults import Fault


@dataclass(frozen=True)
class ApProfile:
    position: int  # place in the fleet and in the controller's AP summary, from 0
    name: str
    ip: str
    model: str  # product id, a key of catalogue.MODELS
    serial: str
    ethernet_mac: str
    radio_mac: str
    primary_image: str  # also the running image
    backup_image: str
    boot_partition: str  # "part1" or "part2"
    integrity: tuple[str, ...]  # "Good"/"Bad" for each of catalogue.INTEGRITY_ITEMS
    part2_free_mb: float
    cnss_log: bool
    site_tag: str
    location: str
    scenario: str  # the state family the profile was drawn from
    fault: Fault | None = None

    def __post_init__(self) -> None:
        if len(self.integrity) != len(INTEGRITY_ITEMS):
            raise ValueError("integrity needs one value per integrity item")

    @property
    def hardware(self) -> ApModel:
        return MODELS[self.model]

    @property
    def signature(self) -> str:
        return self.hardware.signature


@dataclass(frozen=True)
class WlcProfile:
    name: str
    ip: str
    version: str = "17.12.4"
    uptime: str = "2 weeks, 3 days, 4 hours, 5 minutes"
    fault: Fault | None = None


@dataclass(frozen=True)
class Fleet:
    wlc: WlcProfile
    aps: tuple[ApProfile, ...]

    def ap(self, name: str) -> ApProfile:
        for ap in self.aps:
            if ap.name == name:
                return ap
        raise KeyError(name)
