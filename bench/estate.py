"""bench.estate: the records of a made-up flash check of an estate, for the page benchmarks.

Every group, poll outcome, site tag and model of a real estate appears, in proportions like a
large controller's, and the AP names are as long as real ones. The same seed gives the same run.
"""

from __future__ import annotations

import random

from airtrace.cli.services.recovery import NO_ACTION_NEEDED, NOT_CHECKED, RECOVERY_ORDER

MODELS = (
    ("C9130AXI-B", "(ap1g6a)"),
    ("C9120AXI-E", "(ap1g6)"),
    ("C9115AXI-B", "(ap1g6b)"),
    ("C9136I-B", "(ap1g8)"),
    ("C9166I-E", "(ap1g8b)"),
)
REASONS = ("port closed", "authentication failed", "timed out", "interrupted")
BUGGY, SAFE = "17.12.4.100", "17.12.4.213"  # images with and without the flash bug
COMMANDS = ["show version", "show image integrity", "show flash syslogs"]


def estate_rows(count: int, seed: int = 5, sites: int = 40) -> list[dict[str, object]]:
    """`count` AP rows with the fields the report takes, in selection order."""
    pick = random.Random(seed)
    rows = []
    for position in range(1, count + 1):
        model, signature = pick.choice(MODELS)
        site = f"BLDG-{pick.randrange(sites):02d}-FLOOR{pick.randrange(1, 6)}"
        name = f"{site}-AP-{position:05d}-{pick.choice(('NORTH', 'SOUTH', 'EAST', 'WEST'))}"
        roll = pick.random()
        status, reason, group = "ok", "", NO_ACTION_NEEDED
        if roll < 0.04:
            status, reason, group = (
                pick.choice(("failed", "not_polled")),
                pick.choice(REASONS),
                NOT_CHECKED,
            )
        elif roll < 0.30:
            group = RECOVERY_ORDER[pick.choice((0, 0, 1, 2, 2, 2, 3))]
        polled = status == "ok"
        swap, backup = group == RECOVERY_ORDER[0], group == RECOVERY_ORDER[2]
        if group == RECOVERY_ORDER[1]:
            free: float | None = round(pick.uniform(5, 19.9), 2)
        elif swap:
            free = round(pick.uniform(20, 79.9), 2)
        else:
            free = round(pick.uniform(20, 120), 2) if polled else None
        partition = "part1" if swap else pick.choice(("part1", "part2"))
        rows.append(
            {
                "name": name,
                "address": f"10.{position // 65536}.{position // 256 % 256}.{position % 256}",
                "model": model,
                "site_tag": site,
                "status": status,
                "reason": reason,
                "detail": f"Fail: {reason}" if reason else "",
                "started": "2026-12-15T10:00:00+01:00",
                "finished": "2026-12-15T10:00:09+01:00",
                "log": f"AP_{name}.log" if status != "not_polled" else "",
                "group": group,
                "signature": signature if polled else None,
                "primary_image": (BUGGY if swap else SAFE) if polled else None,
                "primary_buggy": swap if polled else None,
                "backup_image": (BUGGY if backup else SAFE) if polled else None,
                "backup_buggy": backup if polled else None,
                "boot_partition": partition if polled else None,
                "integrity_failed": group == RECOVERY_ORDER[3] if polled else None,
                "part2_free_mb": free,
                "low_memory": free < 80 if free is not None else None,
            }
        )
    return rows


def estate_run(folder: str, rows: list[dict[str, object]]) -> dict[str, object]:
    """The run facts of `rows`, as the host gives them to the report."""
    groups = sorted({str(row["group"]) for row in rows} - {NO_ACTION_NEEDED})
    return {
        "folder": folder,
        "controller": "10.0.0.2",
        "command": "flash-check",
        "started": "2026-12-15T10:00:00+01:00",
        "finished": "2026-12-15T10:41:27+01:00",
        "selection": f"all {len(rows)} APs",
        "stopped": "",
        "commands": COMMANDS,
        "group_lists": {group: f"aplist_{index}.txt" for index, group in enumerate(groups, 1)},
        "report": "",
    }
