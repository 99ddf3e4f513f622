"""airtrace.lab.fleet.groups: the recovery group that the flash analysis gives an AP's state.

This is the test's oracle: it follows the analysis's decision order on the profile's known
answers (the image verdicts of the catalogue), so a test can compare it with what the analysis
of the real log files says.
"""

from __future__ import annotations

from .catalogue import IMAGES
from .profiles import ApProfile

PARTITION_SWAP = 1
DEVSHELL = 2
ARCHIVE_DOWNLOAD = 3
INTEGRITY_FAILED = 4


def recovery_group(ap: ApProfile) -> int | None:
    """The group (1 to 4) of an AP whose flash-check log holds this state, or None for none."""
    if any(value != "Good" for value in ap.integrity):
        return INTEGRITY_FAILED
    if ap.part2_free_mb < 20.0:
        return DEVSHELL
    if not ap.hardware.flash_allowed:
        return None
    if ap.cnss_log and IMAGES[ap.primary_image].buggy_as_primary:
        booted_part1_low_flash = ap.boot_partition == "part1" and ap.part2_free_mb < 80.0
        return PARTITION_SWAP if booted_part1_low_flash else None
    return ARCHIVE_DOWNLOAD if IMAGES[ap.backup_image].buggy_as_backup else None
