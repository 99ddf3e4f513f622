"""airtrace.lab: a simulated wireless LAN controller and its access points, over real SSH.

Start one from Python with `start_lab(LabSetup(...))` inside the lab's private network namespace
(`enter_private_netns()`, or run under `python -m airtrace.lab.netns -- COMMAND`), or from the
command line with `airtrace lab [--aps N] [--seed S] -- COMMAND...`.
"""

from .catalogue import FLASH_ALLOWED_SIGNATURES
from .faults import Fault
from .groups import recovery_group
from .lab_setup import Credentials, FileServer, LabSetup
from .netns import NamespaceError, enter_private_netns, in_private_netns, require_private_netns
from .profiles import ApProfile, Fleet, WlcProfile
from .runner import Lab, LabStartError, start_lab
from .scenarios import build_fleet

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
    "in_private_netns",
    "recovery_group",
    "require_private_netns",
    "start_lab",
]
