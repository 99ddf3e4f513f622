"""airtrace.lab.fleet.lab_setup: what a lab is asked to be (size, seed, faults, logins, files).

A `LabSetup` is plain data: it crosses into the lab's server process as JSON, and the same setup
always gives the same fleet.
"""

from __future__ import annotations

import dataclasses
import json
from dataclasses import asdict, dataclass, field

from . import catalogue
from .faults import Fault

MAX_BLOCK = 24
APS_PER_BLOCK = 250 * 256
FILE_SERVER_ADDRESS = "127.3.0.1"  # never listened on: the APs' transfers are simulated


@dataclass(frozen=True)
class Credentials:
    wlc_user: str = "admin"
    wlc_pasw: str = "wlc-lab-pass"
    ap_user: str = "apadmin"
    ap_pasw: str = "ap-lab-pass"
    ap_enable: str = "ap-lab-enable"


@dataclass(frozen=True)
class FileServer:
    """The TFTP/SFTP server the APs copy from: its address, login and the files it holds."""

    address: str = FILE_SERVER_ADDRESS
    user: str = "sftpuser"
    password: str = "sftp-lab-pass"
    # path on the server (no leading slash) -> size in bytes
    files: dict[str, int] = field(
        default_factory=lambda: {
            "images/ap1g6a-k9w8.17.12.4.213.tar": 61_440_000,
            "images/ap1g6b-k9w8.17.12.4.213.tar": 63_201_280,
            "configs/ap-banner.txt": 2_048,
        }
    )
    transfer_seconds: float = 1.0

    @property
    def image_path(self) -> str:
        return next(iter(self.files))


@dataclass(frozen=True)
class LabSetup:
    aps: int = 40
    seed: int = 1
    faults: dict[int, Fault] = field(default_factory=dict)  # AP position (from 0) -> fault
    wlc_fault: Fault | None = None
    credentials: Credentials = field(default_factory=Credentials)
    file_server: FileServer = field(default_factory=FileServer)
    # "9800": the controller's current "show ap summary" table (address before location);
    # "location-first": the older layout, whose address column moves with the location text.
    summary_layout: str = "9800"
    wlc_name: str = "WLC-9800-1"
    # Labs with different blocks use different addresses and can run side by side: block b puts
    # the controller at 127.(10b+1).0.1 and the APs at 127.(10b+2).x.y.
    block: int = 0
    # The devices' SSH host keys follow from the seed, their addresses and this number: another
    # generation gives every device a new key (see host_keys).
    host_key_generation: int = 0
    # The sites the APs are spread over, as (site tag, AP name prefix) pairs; None: the
    # catalogue's sites. A test can give sites whose tags share a prefix.
    sites: tuple[tuple[str, str], ...] | None = None
    # None: the seed draws the APs' states as well. A number: the APs keep what the seed gives
    # them (names, serial numbers, addresses, sites) and this one draws their states, so that
    # another number is the same fleet some time later, its states changed.
    states_seed: int | None = None

    def __post_init__(self) -> None:
        if not 0 <= self.aps <= APS_PER_BLOCK:
            raise ValueError(f"aps must be from 0 to {APS_PER_BLOCK}")
        if not 0 <= self.block <= MAX_BLOCK:
            raise ValueError(f"block must be from 0 to {MAX_BLOCK}")
        if self.host_key_generation < 0:
            raise ValueError("host_key_generation counts from 0")
        if self.sites is not None and not self.sites:
            raise ValueError("sites, when given, names at least one site")
        if self.summary_layout not in ("9800", "location-first"):
            raise ValueError(f"unknown summary layout {self.summary_layout!r}")
        for position in self.faults:
            if not 0 <= position < self.aps:
                raise ValueError(f"fault for AP position {position}, fleet has {self.aps} APs")

    @property
    def wlc_address(self) -> str:
        return f"127.{10 * self.block + 1}.0.1"

    @property
    def jump_host_address(self) -> str:
        """Where `airtrace lab --jump-host` listens: 127.(10b+5).0.1, no device's address."""
        return f"127.{10 * self.block + 5}.0.1"

    def ap_address(self, position: int) -> str:
        """The address of the AP at `position`: 127.(10b+2).0.1, 127.(10b+2).0.2, ..."""
        if not 0 <= position < APS_PER_BLOCK:
            raise ValueError(f"no lab address for AP position {position}")
        return f"127.{10 * self.block + 2}.{position // 250}.{position % 250 + 1}"

    def to_json(self) -> str:
        data = asdict(self)
        data["faults"] = {str(k): v for k, v in data["faults"].items()}
        return json.dumps(data)

    @classmethod
    def from_json(cls, text: str) -> LabSetup:
        data = json.loads(text)
        wlc_fault = data.pop("wlc_fault")
        return cls(
            **{
                **data,
                "faults": {int(k): Fault(**v) for k, v in data["faults"].items()},
                "wlc_fault": Fault(**wlc_fault) if wlc_fault else None,
                "credentials": Credentials(**data["credentials"]),
                "file_server": FileServer(**data["file_server"]),
                "sites": tuple(map(tuple, data["sites"])) if data["sites"] else None,
            }
        )


def controller_setups(first: LabSetup, count: int) -> list[LabSetup]:
    """`count` labs that run side by side, one per controller: `first` itself, then for the
    controller k (from 2) the same setup in block k - 1 with seed + k - 1, named WLC-9800-k, its
    site tags and AP names marked with k (wlck-site-hq, HQ2-AP0001), so that no address, AP or
    site of one controller is another's."""
    if not 1 <= count <= MAX_BLOCK + 1:
        raise ValueError(f"controllers must be from 1 to {MAX_BLOCK + 1}")
    setups = [first]
    for k in range(2, count + 1):
        sites = tuple(
            (f"wlc{k}-{tag}", f"{prefix}{k}") for tag, prefix in first.sites or catalogue.SITES
        )
        setups.append(
            dataclasses.replace(
                first,
                block=first.block + k - 1,
                seed=first.seed + k - 1,
                wlc_name=f"WLC-9800-{k}",
                sites=sites,
            )
        )
    return setups
