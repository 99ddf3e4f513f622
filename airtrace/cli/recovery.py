"""airtrace.cli.recovery: the recovery groups of the flash analysis, as the command line shows them.

The analysis names each group by the recovery text of its records; its text report titles the
group and ends each AP's quick recovery line with the action to take. One table holds the three
texts of each group, in the analysis's order, for every summary and report the command line
writes.
"""

from __future__ import annotations

from dataclasses import dataclass

# The two groups that are not recovery groups (an AP whose log the analysis put in no group, an
# AP whose poll did not succeed) belong to the results records; they are named here as well.
from .results import NO_ACTION_NEEDED, NOT_CHECKED

__all__ = ["NO_ACTION_NEEDED", "NOT_CHECKED", "RECOVERY_GROUPS", "RECOVERY_ORDER", "RecoveryGroup"]


@dataclass(frozen=True)
class RecoveryGroup:
    recovery: str  # the "recovery" text of the analysis records of the group
    title: str  # the group's title in the recovery summary of the text report
    action: str  # what its quick recovery lines say to do ("" where the report has none)


RECOVERY_GROUPS = (
    RecoveryGroup(
        "Recover with image partition swap",
        "Recover with image partition swap",
        "IMAGE PARTITION SWAP",
    ),
    RecoveryGroup("Recover with devshell", "Recover with devshell", "DEV SHELL RECOVERY"),
    RecoveryGroup(
        "Safe state but AP has buggy image in the backup partition",
        "Safe state but buggy backup image",
        "SIMPLE ARCHIVE DOWNLOAD",
    ),
    RecoveryGroup(
        "Image integrity check has failed for these APs",
        "Image integrity failed",
        "IMAGE INTEGRITY FAILED",
    ),
    RecoveryGroup(
        "Partition is safe but the flash storage is low", "Partition safe but low flash", ""
    ),
)
RECOVERY_ORDER = [group.recovery for group in RECOVERY_GROUPS]

# The two groups that are not recovery groups: an AP whose log the analysis put in no group, and
# an AP whose poll did not succeed, whose flash state is therefore unknown.
