"""airtrace.lab.devices.wlc_outputs: what the controller prints for its show commands."""

from __future__ import annotations

from ..fleet.profiles import ApProfile, WlcProfile


def show_version(wlc: WlcProfile) -> str:
    return (
        f"Cisco IOS XE Software, Version {wlc.version}\n"
        f"Cisco IOS Software [Dublin], C9800 Software (C9800_IOSXE-K9), Version {wlc.version}, "
        "RELEASE SOFTWARE (fc4)\n"
        "Technical Support: http://www.cisco.com/techsupport\n"
        "Copyright (c) 1986-2024 by Cisco Systems, Inc.\n"
        "Compiled Mon 15-Jul-24 10:57 by mcpre\n"
        "\n"
        "ROM: 17.3.2r\n"
        f"{wlc.name} uptime is {wlc.uptime}\n"
        f"Uptime for this control processor is {wlc.uptime}\n"
        "System returned to ROM by Reload Command\n"
        'System image file is "bootflash:packages.conf"\n'
        "Last reload reason: Reload Command\n"
        "\n"
        "cisco C9800-40-K9 (KATAR) processor (revision KATAR) with 1644463K/6147K bytes of "
        "memory.\n"
        "Processor board ID TTM241500AB\n"
        "Configuration register is 0x2102\n"
    )


def show_ap_summary(aps: tuple[ApProfile, ...], layout: str) -> str:
    if layout == "location-first":
        return _summary_location_first(aps)
    header = (
        f"{'AP Name':<33}{'Slots':<6}{'AP Model':<21}{'Ethernet MAC':<15}{'Radio MAC':<15}"
        f"{'CC':<5}{'RD':<5}{'IP Address':<42}{'State':<13}Location"
    )
    lines = [f"Number of APs: {len(aps)}", "", "CC = Country Code", "RD = Regulatory Domain", ""]
    lines += [header, "-" * 165]
    lines += [
        f"{ap.name:<33}{_slots(ap):<6}{ap.model:<21}{ap.ethernet_mac:<15}{ap.radio_mac:<15}"
        f"{'US':<5}{'-B':<5}{ap.ip:<41}{'Registered':<13}{ap.location:<32}"
        for ap in aps
    ]
    return "\n".join(lines) + "\n"


def _summary_location_first(aps: tuple[ApProfile, ...]) -> str:
    """The older table: the location sits before the address, which moves when it is long."""
    header = (
        f"{'AP Name':<35}{'Slots':<9}{'AP Model':<10}{'Ethernet MAC':<16}{'Radio MAC':<16}"
        f"{'Location':<34}{'Country':<12}{'IP Address':<43}{'State':<14}"
    )
    lines = [header, "-" * 187]
    lines += [
        f"{ap.name:<36}{_slots(ap):<7}{ap.model:<10} {ap.ethernet_mac:<16}{ap.radio_mac:<16}"
        f"{ap.location:<33} {'US':<12}{ap.ip:<35}Registered"
        for ap in aps
    ]
    return "\n".join(lines) + "\n"


def show_ap_tag_summary(aps: tuple[ApProfile, ...]) -> str:
    header = (
        f"{'AP Name':<34}{'AP Mac':<17}{'Site Tag Name':<34}{'Policy Tag Name':<34}"
        f"{'RF Tag Name':<34}{'Misconfigured':<17}Tag Source"
    )
    lines = [f"Number of APs: {len(aps)}", "", header, "-" * 180]
    lines += [
        f"{ap.name:<34}{ap.ethernet_mac:<17}{ap.site_tag:<34}{'default-policy-tag':<34}"
        f"{'default-rf-tag':<34}{'No':<17}{_tag_source(ap)}"
        for ap in aps
    ]
    return "\n".join(lines) + "\n"


def _tag_source(ap: ApProfile) -> str:
    return "Default" if ap.site_tag == "default-site-tag" else "Static"


def _slots(ap: ApProfile) -> str:
    return "3" if ap.model.startswith(("C9136", "C9166", "CW9176")) else "2"
