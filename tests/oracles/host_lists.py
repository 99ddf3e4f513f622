"""The host's rules for the files it reads back, written plainly: a run's results.json and an AP
list file (address, model, optional site tag). The fuzz harnesses compare the readers with
these."""

from __future__ import annotations

import ipaddress
import json

RUN_FIELDS = ("folder", "controller", "command", "started", "finished", "selection", "stopped")
AP_FIELDS = (
    "name", "address", "model", "site_tag", "status", "reason", "detail", "started", "finished",
    "log", "group",
)  # fmt: skip
REQUIRED = {"run": RUN_FIELDS[:4], "ap": AP_FIELDS[:3]}


def _fields_ok(item: object, kind: str, names: tuple[str, ...]) -> bool:
    if not isinstance(item, dict):
        return False
    if any(name in item and not isinstance(item[name], str) for name in names):
        return False
    return all(name in item for name in REQUIRED[kind])


def results_accepted(data: bytes) -> list[dict[str, str]] | None:
    """The AP records a results file gives, or None when it is refused."""
    try:
        document = json.loads(data.decode("utf-8"))
    except (ValueError, RecursionError):
        return None
    if not isinstance(document, dict) or not _fields_ok(document.get("run"), "run", RUN_FIELDS):
        return None
    aps = document.get("aps")
    if not isinstance(aps, list) or not all(_fields_ok(ap, "ap", AP_FIELDS) for ap in aps):
        return None
    return [{name: ap.get(name, "") for name in AP_FIELDS[:4]} for ap in aps]


def ap_address(text: str) -> bool:
    parts = text.split(".")
    if len(parts) != 4 or not all(p.isascii() and p.isdigit() and len(p) <= 3 for p in parts):
        return False
    if any(len(p) > 1 and p[0] == "0" for p in parts) or any(int(p) > 255 for p in parts):
        return False
    first = int(parts[0])
    return first != 0 and first < 224 and ipaddress.ip_address(text) is not None


def ap_list_accepted(text: str) -> list[tuple[str, str, str]] | None:
    """(address, model, site tag) per AP of an AP list file, the first of repeated addresses,
    or None when a line is refused."""
    listed: dict[str, tuple[str, str, str]] = {}
    for line in text.splitlines():
        if not line.strip():
            continue
        if any(ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0 for c in line):
            return None
        fields = line.strip().split(" ", 2)
        if len(fields) < 2 or not fields[1] or not ap_address(fields[0]):
            return None
        listed.setdefault(fields[0], (fields[0], fields[1], fields[2] if len(fields) > 2 else ""))
    return list(listed.values())
