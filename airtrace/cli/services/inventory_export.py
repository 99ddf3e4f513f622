"""airtrace.cli.services.inventory_export: the controller's APs as an inventory for the tools
people already use: Nornir's SimpleInventory hosts file and an Ansible YAML inventory.

Each AP is a host named by its AP name (by its address when it has no name or shares the name of
an AP before it), reached at its address. Neither file holds a login or a secret: those stay in
confd/config.ini, and each tool takes its own (Nornir's defaults file, Ansible's vault).
"""

from __future__ import annotations

import os
import re
from collections.abc import Iterable, Sequence
from dataclasses import dataclass
from pathlib import Path

import yaml

from .records import write_text

FORMATS = ("nornir", "ansible")
# The netmiko device types of the engine's AP sessions: cisco_xe for the flash check's models.
AP_PLATFORM, XE_PLATFORM = "cisco_ios", "cisco_xe"
NOT_GROUP_NAME = re.compile(r"[^A-Za-z0-9_]")  # what Ansible takes in a group name


@dataclass(frozen=True)
class ExportedAp:
    name: str
    address: str
    model: str
    site_tag: str


def host_names(aps: Sequence[ExportedAp]) -> list[str]:
    """One inventory name per AP, each its own."""
    names: list[str] = []
    taken: set[str] = set()
    for ap in aps:
        name = ap.name or ap.address
        if name in taken:
            name = f"{name}@{ap.address}"
        number = 2
        while name in taken:  # the same name and address again
            name, number = f"{ap.name or ap.address}@{ap.address}#{number}", number + 1
        taken.add(name)
        names.append(name)
    return names


def platform(model: str, xe_prefixes: Iterable[str]) -> str:
    """The engine's rule for an AP session's device type."""
    upper = model.upper()
    return XE_PLATFORM if any(prefix in upper for prefix in xe_prefixes) else AP_PLATFORM


def nornir_hosts(aps: Sequence[ExportedAp], xe_prefixes: Iterable[str]) -> dict[str, object]:
    """Nornir's SimpleInventory hosts file: `hostname`, `platform` (netmiko's device type) and
    the AP's model and site tag in `data`, so that `nr.filter(site_tag="HQ")` works."""
    prefixes = tuple(xe_prefixes)
    return {
        host: {
            "hostname": ap.address,
            "platform": platform(ap.model, prefixes),
            "data": {"ap_name": ap.name, "model": ap.model, "site_tag": ap.site_tag},
        }
        for host, ap in zip(host_names(aps), aps, strict=True)
    }


def group_name(prefix: str, text: str) -> str:
    return f"{prefix}_{NOT_GROUP_NAME.sub('_', text)}"


def ansible_inventory(aps: Sequence[ExportedAp]) -> dict[str, object]:
    """An Ansible YAML inventory: every AP under `all` with `ansible_host`, its model and site
    tag; a group per site tag (`site_...`) and per model (`model_...`), named as Ansible
    allows (other characters become "_"; two tags that meet in one name get a number)."""
    hosts = host_names(aps)
    groups: dict[str, dict[str, dict[str, object]]] = {}
    owner: dict[str, tuple[str, str]] = {}  # group name -> (kind, text) it was made for

    def join(prefix: str, text: str, host: str) -> None:
        if not text:
            return
        name, number = group_name(prefix, text), 2
        while owner.setdefault(name, (prefix, text)) != (prefix, text):
            name, number = f"{group_name(prefix, text)}_{number}", number + 1
        groups.setdefault(name, {"hosts": {}})["hosts"][host] = {}

    for host, ap in zip(hosts, aps, strict=True):
        join("site", ap.site_tag, host)
        join("model", ap.model, host)
    all_hosts = {
        host: {
            "ansible_host": ap.address,
            "ap_name": ap.name,
            "model": ap.model,
            "site_tag": ap.site_tag,
        }
        for host, ap in zip(hosts, aps, strict=True)
    }
    return {"all": {"hosts": all_hosts, "children": groups}}


def export_text(kind: str, aps: Sequence[ExportedAp], xe_prefixes: Iterable[str]) -> str:
    """The YAML of an inventory of `kind` (one of FORMATS); device text kept exact."""
    doc = nornir_hosts(aps, xe_prefixes) if kind == "nornir" else ansible_inventory(aps)
    text: str = yaml.safe_dump(
        doc, sort_keys=False, allow_unicode=True, default_flow_style=False, width=1 << 20
    )
    return text


def write_export(
    kind: str, path: str | os.PathLike[str], aps: Sequence[ExportedAp], xe_prefixes: Iterable[str]
) -> Path:
    if kind not in FORMATS:
        raise ValueError(f"no inventory format {kind!r}")
    return write_text(path, export_text(kind, aps, xe_prefixes))
