"""airtrace.lab.fleet.catalogue: the models, images and places that lab devices are made of.

Each image version carries the verdicts that the flash analysis reaches on it, as the running
(primary) image and as the backup image; the lab's own view of which AP lands in which recovery
group is computed from these known answers, never by re-deriving them from the version text.
"""

from __future__ import annotations

from dataclasses import dataclass

# Model signatures for which the flash analysis applies at all.
FLASH_ALLOWED_SIGNATURES = ("(ap1g6)", "(ap1g6a)", "(ap1g6b)")


@dataclass(frozen=True)
class ApModel:
    pid: str  # product id, as "show ap summary", "show inventory" and "show version" print it
    signature: str  # second field of the "Cisco AP Software" banner
    family: str  # third field of that banner
    description: str  # DESCR of "show inventory"

    @property
    def flash_allowed(self) -> bool:
        return self.signature in FLASH_ALLOWED_SIGNATURES


MODELS = {
    m.pid: m
    for m in (
        ApModel("C9130AXI-B", "(ap1g6a)", "C9130", "Cisco Catalyst 9130AXI Series Access Point"),
        ApModel("C9130AXE-B", "(ap1g6a)", "C9130", "Cisco Catalyst 9130AXE Series Access Point"),
        ApModel("C9117AXI-B", "(ap1g6)", "C9117", "Cisco Catalyst 9117AXI Series Access Point"),
        ApModel("C9136I-B", "(ap1g6b)", "C9136", "Cisco Catalyst 9136I Series Access Point"),
        ApModel("C9124AXI-B", "(ap1g6b)", "C9124", "Cisco Catalyst 9124AXI Series Access Point"),
        ApModel("C9166I-B", "(ap1g6m)", "C9166", "Cisco Catalyst 9166I Series Access Point"),
        ApModel("C9164I-B", "(ap1g6m)", "C9164", "Cisco Catalyst 9164I Series Access Point"),
        ApModel("CW9176I-B", "(ap1g9)", "CW9176", "Cisco Wireless 9176I Access Point"),
        ApModel("C9120AXI-B", "(ap1g7)", "C9120", "Cisco Catalyst 9120AXI Series Access Point"),
        ApModel("C9105AXI-B", "(ap1g8)", "C9105", "Cisco Catalyst 9105AXI Series Access Point"),
    )
}

FLASH_ALLOWED_MODELS = tuple(pid for pid, m in MODELS.items() if m.flash_allowed)
# Models the flash check polls (their numbers are among the engine's model fragments) although
# the analysis does not apply to their signature.
FLASH_POLLED_NOT_ALLOWED_MODELS = ("C9166I-B", "C9164I-B", "CW9176I-B")
# Models the flash check's inventory leaves out.
OTHER_MODELS = ("C9120AXI-B", "C9105AXI-B")


@dataclass(frozen=True)
class Image:
    version: str
    buggy_as_primary: bool
    buggy_as_backup: bool


IMAGES = {
    i.version: i
    for i in (
        # safe wherever they sit
        Image("17.12.4.213", False, False),
        Image("17.12.5.209", False, False),
        Image("17.12.6.201", False, False),
        Image("17.12.3.50", False, False),
        Image("17.15.3.212", False, False),
        Image("17.15.4.206", False, False),
        Image("17.15.5.0", False, False),
        Image("17.18.1.203", False, False),
        Image("17.9.7.3", False, False),
        # exposed wherever they sit
        Image("17.12.4.212", True, True),
        Image("17.12.5.208", True, True),
        Image("17.15.2.9", True, True),
        Image("17.15.4.205", True, True),
        Image("17.13.1.0", True, True),
        Image("17.14.1.0", True, True),
        Image("17.18.0.5", True, True),
        # older trains: safe to run, exposed when kept as the backup image
        Image("17.9.5.47", False, True),
        Image("17.9.4.27", False, True),
        Image("17.3.4.1", False, True),
    )
}

SAFE_PRIMARY = tuple(v for v, i in IMAGES.items() if not i.buggy_as_primary)
BUGGY_PRIMARY = tuple(v for v, i in IMAGES.items() if i.buggy_as_primary)
SAFE_BACKUP = tuple(v for v, i in IMAGES.items() if not i.buggy_as_backup)
BUGGY_BACKUP = tuple(v for v, i in IMAGES.items() if i.buggy_as_backup)

# Free space on partition 2, in megabytes, by the thresholds the analysis uses (20 and 80).
FLASH_CRITICAL_MB = (0.5, 3.1, 12.4, 19.9)
FLASH_LOW_MB = (20.0, 28.8, 45.3, 61.0, 79.9)
FLASH_ENOUGH_MB = (80.0, 85.2, 96.7, 112.4)

INTEGRITY_ITEMS = (
    "part1 bin",
    "part1 ramfs",
    "part1 ioxtar",
    "part2 bin",
    "part2 ramfs",
    "part2 ioxtar",
)

# Site tags and the prefix of the AP names at each site (LabSetup.sites gives others).
SITES = (
    ("site-hq", "HQ"),
    ("site-north", "NORTH"),
    ("site-south", "SOUTH"),
    ("default-site-tag", "LAB"),
)
LOCATIONS = (
    "default location",
    "Building 1 Floor 2",
    "Main Hall",
    "Warehouse East",
    "Lobby",
    "Building 4 Floor 1 West Wing Conference Room 2B",
)
