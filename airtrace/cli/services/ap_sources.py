"""airtrace.cli.services.ap_sources: the APs that a polling command works on.

Either the controller's inventory narrowed by site tag or model group, or, without asking the
controller: the failed and not-polled APs of an earlier run (`--retry`), the lines of an AP list
file in the form that `select` writes (`--from-list`), or APs named on the command line (`--ap`).
AP names come from the latest inventory file, confd/ap_ip_list_all.txt (address, model, name),
and from the controller's last full inventory with the APs' site tags, confd/ap_inventory.json
(written by every inventory that was not narrowed to the flash check's models, so that a flash
check does not hide the other APs from `--ap`).
"""

from __future__ import annotations

import ipaddress
import json
from collections.abc import Callable, Iterable
from dataclasses import dataclass
from pathlib import Path
from typing import TypeVar

from airtrace.errors import UserError
from airtrace.workspace.profiles import DEFAULT

from .records import document, write_json
from .results import OK, read_results

INVENTORY_FILE = "ap_ip_list_all.txt"
FULL_INVENTORY_FILE = "ap_inventory.json"
RECORD_FIELDS = ("name", "address", "model", "site_tag")
T = TypeVar("T")


@dataclass(frozen=True)
class ListedAp:
    ip: str
    model: str
    name: str = ""
    site_tag: str = ""


def _read_lines(path: Path, what: str) -> list[str]:
    try:
        return path.read_text(encoding="utf-8").splitlines()
    except FileNotFoundError:
        raise UserError(f"no {what}: {path}") from None
    except (OSError, UnicodeDecodeError) as error:
        raise UserError(f"cannot read {what} {path}: {error}") from None


def is_address(text: str) -> bool:
    """A dotted IPv4 address an AP can have: not the unspecified address, a broadcast, multicast
    or reserved one (0.0.0.0 would be polled, and trusted on first use, as this machine)."""
    try:
        address = ipaddress.IPv4Address(text)
    except ValueError:
        return False
    return str(address) == text and not (
        address.is_unspecified
        or address.is_multicast
        or address.is_reserved
        or text.startswith("0.")  # 0.0.0.0/8: this network; 255.255.255.255 is reserved
    )


def _has_control(text: str) -> bool:
    return any(ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0 for c in text)


def sorted_out(items: Iterable[T], address_of: Callable[[T], str]) -> tuple[list[T], list[T]]:
    """(the items with an AP's address, the first of each address; the others, in order): two
    polls of one AP at once would write into one log."""
    kept: list[T] = []
    left: list[T] = []
    seen: set[str] = set()
    for item in items:
        address = address_of(item)
        if is_address(address) and address not in seen:
            seen.add(address)
            kept.append(item)
        else:
            left.append(item)
    return kept, left


def usable(listed: list[ListedAp], where: str) -> list[ListedAp]:
    """`listed` without the APs given twice (the first stays). An address that is no AP's
    refuses the whole list, naming `where`."""
    kept, left = sorted_out(listed, lambda ap: ap.ip)
    bad = next((ap for ap in left if not is_address(ap.ip)), None)
    if bad is not None:
        raise UserError(f"{where}: {bad.ip!r} is not an AP's IPv4 address")
    return kept


def read_ap_list(path: Path) -> list[ListedAp]:
    """The lines of an "ap_ip_list.txt" file: address, model and an optional site tag."""
    listed = []
    for number, line in enumerate(_read_lines(path, "AP list file"), 1):
        if not line.strip():
            continue
        fields = line.strip().split(" ", 2)
        if len(fields) < 2 or not is_address(fields[0]) or not fields[1] or _has_control(line):
            raise UserError(
                f"{path} line {number} is not an AP line (address, model, optional site tag): "
                f"{line.strip()!r}"
            )
        listed.append(ListedAp(fields[0], fields[1], site_tag=fields[2] if len(fields) > 2 else ""))
    return listed


def read_inventory(confd: Path) -> list[ListedAp]:
    """The latest inventory: one AP per line, address, model and name."""
    path = confd / INVENTORY_FILE
    listed = []
    for line in _read_lines(path, "inventory yet (airtrace inventory fetches it)"):
        fields = line.strip().split(" ", 2)
        if len(fields) == 3 and is_address(fields[0]):
            listed.append(ListedAp(fields[0], fields[1], fields[2]))
    return listed


def save_full_inventory(confd: Path, run: dict[str, str], aps: Iterable[ListedAp]) -> Path:
    """Keep the controller's whole AP list, with site tags, as the last full inventory."""
    records = [
        {"name": a.name, "address": a.ip, "model": a.model, "site_tag": a.site_tag} for a in aps
    ]
    return write_json(confd / FULL_INVENTORY_FILE, document(run, records))


def read_full_inventory(confd: Path) -> list[ListedAp]:
    """The last full inventory; none before the first one."""
    path = confd / FULL_INVENTORY_FILE
    try:
        doc = json.loads(path.read_text(encoding="utf-8"))
    except FileNotFoundError:
        return []
    except (OSError, UnicodeDecodeError, ValueError, RecursionError) as error:
        raise UserError(f"cannot read the last full inventory {path}: {error}") from None
    aps = doc.get("aps") if isinstance(doc, dict) else None
    if not isinstance(aps, list) or not all(_is_record(ap) for ap in aps):
        raise UserError(f"{path} is not an inventory of airtrace (airtrace inventory rewrites it)")
    return [ListedAp(ap["address"], ap["model"], ap["name"], ap["site_tag"]) for ap in aps]


def _is_record(ap: object) -> bool:
    return isinstance(ap, dict) and all(isinstance(ap.get(f), str) for f in RECORD_FIELDS)


def known_aps(confd: Path) -> list[ListedAp]:
    """Every AP the controller listed lately: the latest inventory (which a flash check narrows
    to its models), then the APs of the last full inventory that it lacks; site tags from the
    full inventory."""
    full = read_full_inventory(confd)
    try:
        latest = read_inventory(confd)
    except UserError:
        if not full:
            raise
        latest = []
    tags = {(ap.ip, ap.name): ap.site_tag for ap in full}
    known = [ListedAp(a.ip, a.model, a.name, tags.get((a.ip, a.name), "")) for a in latest]
    listed = {ap.ip for ap in known}
    return known + [ap for ap in full if ap.ip not in listed]


def from_list(path: Path, confd: Path) -> list[ListedAp]:
    listed = read_ap_list(path)
    if not listed:
        raise UserError(f"{path} lists no AP")
    try:
        known = {ap.ip: ap for ap in reversed(known_aps(confd))}
    except UserError:
        known = {}
    # An AP without a known name is named by its address, so that its log file is its own; its
    # site tag is the list's, else the inventory's.
    named = [
        ListedAp(
            ap.ip,
            ap.model,
            known[ap.ip].name if ap.ip in known else ap.ip,
            ap.site_tag or (known[ap.ip].site_tag if ap.ip in known else ""),
        )
        for ap in listed
    ]
    return usable(named, str(path))


def named(wanted: list[str], confd: Path) -> list[ListedAp]:
    """The APs the controller listed lately (`known_aps`) with these names (or addresses), in
    the order given."""
    inventory = known_aps(confd)
    chosen: list[ListedAp] = []
    unknown = []
    for name in dict.fromkeys(wanted):
        hits = [ap for ap in inventory if name in (ap.name, ap.ip)]
        if not hits:
            unknown.append(name)
        chosen.extend(ap for ap in hits if ap not in chosen)
    if unknown:
        raise UserError(
            f"no AP named {', '.join(unknown)} in the latest inventory "
            f"({confd / INVENTORY_FILE}; airtrace inventory refreshes it)"
        )
    return chosen


def retry(folder: Path, controller: str = "") -> tuple[list[ListedAp], int]:
    """The failed and not-polled APs of an earlier run, and how many APs that run had. A run
    of several controllers (a fleet's) gives those of `controller` only, the profile the command
    works on ("": the working folder's own), since the command polls through that one."""
    try:
        _, records = read_results(folder)
    except FileNotFoundError:
        raise UserError(f"{folder} holds no results.json of an earlier run") from None
    except ValueError as error:
        raise UserError(str(error)) from None
    spanned = sorted({r.controller for r in records if r.controller})
    if spanned:
        own = {controller} if controller else {"", DEFAULT}
        records = [r for r in records if r.controller in own]
        if not records:
            raise UserError(
                f"{folder} is a run of the controllers {', '.join(spanned)}, not of this one: "
                f"'airtrace --controller NAME flash-check --retry {folder}' retries the APs of "
                "controller NAME"
            )
    again = [ListedAp(r.address, r.model, r.name, r.site_tag) for r in records if r.status != OK]
    again = usable(again, str(folder / "results.json"))
    if not again:
        raise UserError(f"nothing to retry: all {len(records)} APs of {folder} succeeded")
    return again, len(records)
