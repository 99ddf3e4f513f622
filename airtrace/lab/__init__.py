"""airtrace.lab: a simulated wireless LAN controller and its access points, over real SSH.

Start one from Python with `start_lab(LabSetup(...))` inside the lab's private network namespace
(`enter_private_netns()`, or run under `python -m airtrace.lab.process.netns -- COMMAND`), or
from the command line with `airtrace lab [--aps N] [--seed S] -- COMMAND...`.

    fleet/     what a lab is: the catalogue, the setup and its faults, the drawn AP states
    devices/   how its devices behave: command tables, outputs, transfers, the login session
    process/   how it runs: SSH servers, the server process, the namespace, `airtrace lab`

Each layer imports only the ones below it (process, devices, fleet).
"""

from .fleet import faults
from .fleet.catalogue import FLASH_ALLOWED_SIGNATURES
from .fleet.faults import Fault
from .fleet.groups import recovery_group
from .fleet.lab_setup import Credentials, FileServer, LabSetup
from .fleet.profiles import ApProfile, Fleet, WlcProfile
from .fleet.scenarios import build_fleet
from .process.netns import (
    NamespaceError,
    enter_private_netns,
    in_private_netns,
    require_private_netns,
)
from .process.runner import Lab, LabStartError, start_lab

__all__ = [
    "FLASH_ALLOWED_SIGNATURES",
    "ApProfile",
    "Credentials",
    "Fault",
    "FileServer",
    "Fleet",
    "Lab",
    "LabSetup",
    "LabStartError",
    "NamespaceError",
    "WlcProfile",
    "build_fleet",
    "enter_private_netns",
    "faults",
    "in_private_netns",
    "recovery_group",
    "require_private_netns",
    "start_lab",
]
