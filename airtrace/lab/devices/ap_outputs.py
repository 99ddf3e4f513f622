"""airtrace.lab.devices.ap_outputs: what an access point prints for its show commands.

Pure functions of the AP's profile; lines end in "\\n" here and become "\\r\\n" on the wire.
"""

from __future__ import annotations

from ..fleet.catalogue import INTEGRITY_ITEMS
from ..fleet.profiles import ApProfile


def show_inventory(ap: ApProfile) -> str:
    return (
        f'NAME: "AP", DESCR: "{ap.hardware.description}"\n'
        f"PID: {ap.model} , VID: V01, SN: {ap.serial}\n"
    )


def show_version(ap: ApProfile) -> str:
    hw = ap.hardware
    return (
        "\n"
        f"Cisco AP Software, {hw.signature}, {hw.family}, RELEASE SOFTWARE\n"
        "Technical Support: http://www.cisco.com/techsupport\n"
        "Copyright (c) 1986-2024 by Cisco Systems, Inc.\n"
        "Compiled Thu Jan 11 02:16:20 PST 2024 by prod_rel_team\n"
        "\n"
        "ROM: Bootstrap program is U-Boot boot loader\n"
        "BOOTLDR: U-Boot boot loader Version 2018.01.0.10\n"
        "\n"
        f"{ap.name} uptime is 12 days, 6 hours, 41 minutes\n"
        "Last reload time   : Mon Mar  3 09:14:52 UTC 2025\n"
        "Last reload reason : Image Upgrade\n"
        "\n"
        f"cisco {ap.model} ARMv8 Processor rev 4 (v8l) with 1797520/1215940K bytes of memory.\n"
        f"Processor board ID {ap.serial}\n"
        f"AP Running Image     : {ap.primary_image}\n"
        f"Primary Boot Image   : {ap.primary_image}\n"
        f"Backup Boot Image    : {ap.backup_image}\n"
        "1 Multigigabit Ethernet interfaces\n"
        "2 802.11 Radios\n"
        "\n"
        f"Base ethernet MAC Address            : {_colon_mac(ap.ethernet_mac)}\n"
        "Part Number                          : 0-0000-00\n"
        f"PCB Serial Number                    : {ap.serial}\n"
        "Top Assembly Part Number             : 068-101075-01\n"
        f"Top Assembly Serial Number           : {ap.serial}\n"
        "Top Revision Number                  : A0\n"
        f"Model Number                    : {ap.model}\n"
    )


def show_boot(ap: ApProfile) -> str:
    return (
        f"BOOT path-list:      {ap.boot_partition}\n"
        "Config file:         /storage/config\n"
        "Private Config file: /storage/private-config\n"
        "Enable Break:        yes\n"
        "Manual Boot:         no\n"
    )


def show_image_integrity(ap: ApProfile) -> str:
    """Two partitions, each a heading line and three "item : Good/Bad" lines."""
    lines = []
    for partition in ("part1", "part2"):
        lines.append(f"/{partition}:")
        for item, value in zip(INTEGRITY_ITEMS, ap.integrity, strict=True):
            if item.startswith(partition):
                lines.append(f"    {item.split()[1]:<8}: {value}")
    return "\n".join(lines) + "\n"


def show_filesystems(ap: ApProfile) -> str:
    size = max(99.6, round(ap.part2_free_mb + 12.0, 1))
    used = size - ap.part2_free_mb
    use_pct = round(100 * used / size)
    row = "{:<24}{:>9}{:>10}{:>10}{:>5} {}"
    return (
        "\n".join(
            (
                row.format("Filesystem", "Size", "Used", "Available", "Use%", "Mounted on"),
                row.format("tmpfs", "1.0G", "148.2M", "875.8M", "14%", "/"),
                row.format("/dev/ubivol/part1", "99.6M", "71.2M", "28.4M", "71%", "/part1"),
                row.format(
                    "/dev/ubivol/part2",
                    f"{size:.1f}M",
                    f"{used:.1f}M",
                    f"{ap.part2_free_mb:.1f}M",
                    f"{use_pct}%",
                    "/part2",
                ),
                row.format("/dev/ubivol/storage", "57.5M", "12.3M", "45.2M", "21%", "/storage"),
            )
        )
        + "\n"
    )


def show_flash_syslogs(ap: ApProfile) -> str:
    """The listing of /storage/syslogs, with the cnss daemon's log when the AP has one."""
    files = [("messages", 183_422), ("messages.0", 524_288), ("wtpd.log", 40_960)]
    if ap.cnss_log:
        files.insert(1, ("cnssdaemon.log", 1_048_576))
    lines = ["Directory of /storage/syslogs/", ""]
    lines += [f"-rw-r--r--    1 root     root     {size:>9} Mar  3 09:15 {n}" for n, size in files]
    return "\n".join(lines) + "\n"


def _colon_mac(dotted: str) -> str:
    digits = dotted.replace(".", "")
    return ":".join(digits[i : i + 2] for i in range(0, 12, 2))
