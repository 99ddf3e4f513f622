"""airtrace.cli.services.recovery: the recovery groups of the flash analysis, as the command line
shows them.

The analysis names each group by the recovery text of its records; its text report titles the
group and ends each AP's quick recovery line with the action to take. One table holds the texts
of each group, in the analysis's order, for every summary and report the command line writes:
what the group means in plain words, the AP fields whose values put an AP there, and the airtrace
command that starts the next step where there is one.

`VERDICTS` adds the two verdicts that are not recovery groups and orders all seven by urgency.
"""

from __future__ import annotations

from dataclasses import dataclass

# The two verdicts that are not recovery groups (an AP whose log the analysis put in no group, an
# AP whose flash state is unknown) belong to the results records; they are named here as well.
from .results import NO_ACTION_NEEDED, NOT_CHECKED

__all__ = [
    "NO_ACTION_NEEDED",
    "NOT_CHECKED",
    "RECOVERY_GROUPS",
    "RECOVERY_ORDER",
    "VERDICTS",
    "RecoveryGroup",
    "verdict",
]


@dataclass(frozen=True)
class RecoveryGroup:
    recovery: str  # the "recovery" text of the analysis records of the group
    title: str  # the group's title in the recovery summary of the text report
    action: str  # what its quick recovery lines say to do ("" where the report has none)
    meaning: str = ""  # what an AP in the group means, in plain words
    # The AP fields (as the results and the report rows name them) whose values put an AP here.
    evidence: tuple[str, ...] = ()
    # The airtrace command that starts the next step, "" where airtrace has none. "{list}" stands
    # for the AP list file of the group's APs, "{folder}" for the run folder.
    next_step: str = ""


RECOVERY_GROUPS = (
    RecoveryGroup(
        "Recover with image partition swap",
        "Recover with image partition swap",
        "IMAGE PARTITION SWAP",
        meaning="Exposed now: a model the flash check covers boots an image with the flash bug "
        "from partition 1, the cnss daemon's log is on its flash and partition 2 has less than "
        "80 MB free. Swap the image partitions so that the AP boots its other image.",
        evidence=("signature", "primary_buggy", "boot_partition", "low_memory"),
    ),
    RecoveryGroup(
        "Recover with devshell",
        "Recover with devshell",
        "DEV SHELL RECOVERY",
        meaning="Partition 2 has less than 20 MB free, too little for any recovery from the "
        "command line: free flash space from the AP's devshell first. The model does not matter.",
        evidence=("part2_free_mb",),
    ),
    RecoveryGroup(
        "Safe state but AP has buggy image in the backup partition",
        "Safe state but buggy backup image",
        "SIMPLE ARCHIVE DOWNLOAD",
        meaning="Safe for now: the AP boots a good image, but the image in its backup partition "
        "has the flash bug and would run after a fall-back. Download the image to these APs "
        "(a simple archive download), which replaces the backup image.",
        evidence=("signature", "backup_buggy"),
        next_step="airtrace image-download --from-list {list}",
    ),
    RecoveryGroup(
        "Image integrity check has failed for these APs",
        "Image integrity failed",
        "IMAGE INTEGRITY FAILED",
        meaning="The image integrity check reports a part of an image on flash that is not "
        "Good: the image is damaged. This verdict comes before every other one.",
        evidence=("integrity_failed",),
    ),
    RecoveryGroup(
        "Partition is safe but the flash storage is low",
        "Partition safe but low flash",
        "",
        meaning="The boot partition is safe, but little flash is left: clean up the flash.",
        evidence=("low_memory", "part2_free_mb"),
    ),
)
RECOVERY_ORDER = [group.recovery for group in RECOVERY_GROUPS]

_NOT_CHECKED = RecoveryGroup(
    NOT_CHECKED,
    "Not checked",
    "",
    meaning="Unknown: the poll of these APs failed, was never run, or did not give their flash "
    "state, so they may need action as well. Check them again.",
    evidence=("status", "reason"),
    next_step="airtrace flash-check --retry {folder}",
)
_NO_ACTION = RecoveryGroup(
    NO_ACTION_NEEDED,
    "No action needed",
    "",
    meaning="The flash check found none of the conditions above.",
)

# Every verdict an AP can get, the most urgent first: the recovery groups in the analysis's
# decision order (an AP that meets two rules gets the earlier one: a damaged image outranks a full
# flash, which outranks an exposed boot image, which outranks an exposed backup), the group that no
# rule fills, then the APs whose state is unknown, then the APs without a finding.
VERDICTS = (
    RECOVERY_GROUPS[3],
    RECOVERY_GROUPS[1],
    RECOVERY_GROUPS[0],
    RECOVERY_GROUPS[2],
    RECOVERY_GROUPS[4],
    _NOT_CHECKED,
    _NO_ACTION,
)


def verdict(group: str) -> RecoveryGroup | None:
    """The verdict whose recovery text is `group`; None for a text this version does not know."""
    return next((known for known in VERDICTS if known.recovery == group), None)
