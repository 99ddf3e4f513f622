"""airtrace.cli.host.known_hosts_format: the lines of an OpenSSH known_hosts file, and which of them
name a device.

A line is `[MARKER] HOSTS KEYTYPE BASE64 [COMMENT]`, its fields separated by spaces or tabs;
MARKER is "@revoked" (that key is refused for those hosts) or "@cert-authority" (a CA whose
certificates those hosts present). HOSTS is a comma-separated list of patterns: a name or
address, "[host]:port", a hashed name "|1|salt|hash", or a pattern with "*" and "?", any of them
negated with a leading "!" (a negated match rules the line out for that host).

paramiko's own reader skips every line it cannot read, so a damaged pin would pin nothing and
its device would be trusted on first use. Here every line is kept with the reason it cannot be
used, and the caller refuses a device that such a line names.
"""

from __future__ import annotations

import base64
import binascii
import contextlib
import functools
import re
from dataclasses import dataclass

import paramiko
from paramiko.hostkeys import HostKeys

REVOKED = "@revoked"
CERT_AUTHORITY = "@cert-authority"
SSH_PORT = 22
BYTE_ORDER_MARK = "\ufeff"

_FIELDS = re.compile(r"[ \t]+")
_DEFAULT_PORT = re.compile(r"\[(.*)\]:22")


@functools.cache
def key_types() -> frozenset[str]:
    """The key type words a known_hosts line may carry that paramiko can check: plain public
    keys, not the signature names of RSA nor certificates."""
    return frozenset(
        name
        for key_class in paramiko.key_classes
        for name in key_class.identifiers()
        if "-cert-" not in name and not name.startswith("rsa-sha2-")
    )


@dataclass(frozen=True)
class HostLine:
    """One line that is neither blank nor a comment. `problem` says why its key cannot be used
    (empty when it can); `key` is None exactly when there is a problem."""

    marker: str
    hosts: str
    key: paramiko.PKey | None
    problem: str

    @property
    def pins(self) -> bool:
        """A usable key that the named hosts must present."""
        return self.key is not None and not self.marker

    @property
    def revokes(self) -> bool:
        return self.key is not None and self.marker == REVOKED


def parse_line(text: str) -> HostLine | None:
    """The line's marker, hosts and key; None for a blank line or a comment."""
    body = text.strip(" \t\r\n")
    if not body or body.startswith("#"):
        return None
    fields = _FIELDS.split(body)
    marker = fields.pop(0) if fields[0].startswith("@") else ""
    hosts = fields[0] if fields else ""
    problem = ""
    if marker not in ("", REVOKED, CERT_AUTHORITY):
        problem = f"unknown marker {marker!r}"
    elif len(fields) < 3:
        problem = "no key after the host names" if len(fields) < 2 else "no key data"
    key = None
    if not problem:
        key, problem = read_key(fields[1], fields[2])
    if not problem and marker == CERT_AUTHORITY:
        key, problem = None, "host certificates (@cert-authority) cannot be checked here"
    return HostLine(marker, hosts, key, problem)


def read_key(key_type: str, data: str) -> tuple[paramiko.PKey | None, str]:
    """The public key of a line's type and Base64 fields, or the reason it cannot be used."""
    if key_type not in key_types():
        return None, f"unknown key type {key_type!r}"
    try:
        blob = base64.b64decode(data, validate=True)
    except (binascii.Error, ValueError):
        return None, "the key is not Base64"
    if not _whole_fields(blob):
        return None, f"the {key_type} key is damaged or cut short"
    try:
        key = paramiko.PKey.from_type_string(key_type, blob)
        # Read back whole: a key cut short, with bytes after it or of another type is damaged.
        intact = key.asbytes() == blob and key.get_name() == key_type
    except Exception:  # paramiko's key classes fail in many ways on damaged data
        intact = False
    if not intact:
        return None, f"the {key_type} key is damaged or cut short"
    return key, ""


# Larger than any host key (an RSA key of 16384 bits takes about 2 kB).
_MAX_KEY_BYTES = 16384


def _whole_fields(blob: bytes) -> bool:
    """Whether a key's bytes are length-prefixed fields that end where the bytes end. paramiko
    pads a field whose length runs past the end with up to a megabyte of zeros and then reads it
    as a number, which takes minutes: a damaged pin must be told apart before that."""
    if len(blob) > _MAX_KEY_BYTES:
        return False
    at = 0
    while at < len(blob):
        if at + 4 > len(blob):
            return False
        at += 4 + int.from_bytes(blob[at : at + 4], "big")
    return at == len(blob)


def names_host(hosts: str, name: str) -> bool:
    """Whether a line's host field names `name` ("addr", or "[addr]:port" off port 22), as
    OpenSSH matches it; "[addr]:22" is the same host as "addr"."""
    named = False
    for pattern in hosts.split(","):
        negated = pattern.startswith("!")
        if _matches(pattern[1:] if negated else pattern, name):
            if negated:
                return False
            named = True
    return named


def _matches(pattern: str, name: str) -> bool:
    if pattern.startswith("|1|"):
        return any(_hash_matches(pattern, form) for form in _forms(name))
    default_port = _DEFAULT_PORT.fullmatch(pattern)
    if default_port:
        pattern = default_port.group(1)
    if "*" in pattern or "?" in pattern:
        return _glob_matches(pattern.lower(), name.lower())
    return pattern.lower() == name.lower()


def _forms(name: str) -> tuple[str, ...]:
    """The names a hashed entry of `name` may have been made from."""
    return (name,) if name.startswith("[") else (name, f"[{name}]:{SSH_PORT}")


def _hash_matches(pattern: str, name: str) -> bool:
    with contextlib.suppress(Exception):  # a damaged hashed name names nothing
        return bool(HostKeys.hash_host(name, pattern) == pattern)
    return False


def _glob_matches(pattern: str, name: str) -> bool:
    """Whether `name` matches a pattern of "*" (any run) and "?" (any one character). Only the
    last "*" is ever gone back to, so a line such as "*?*?*?...x" costs at most the product of
    the two lengths; a regular expression tries every split of the name between the stars, which
    hangs on a few dozen of them."""
    at = from_star = 0
    star = -1
    for_name = 0
    while for_name < len(name):
        if at < len(pattern) and pattern[at] == "*":
            star, from_star = at, for_name
            at += 1
        elif at < len(pattern) and pattern[at] in ("?", name[for_name]):
            at += 1
            for_name += 1
        elif star >= 0:
            from_star += 1
            at, for_name = star + 1, from_star
        else:
            return False
    return pattern[at:].strip("*") == ""


def is_plain(hosts: str) -> bool:
    """A host field of exact names only (no wildcard, negation or hashed name): the names that
    `plain_names` gives are then all the line names."""
    return not any(c in hosts for c in "*?!|")


def plain_names(hosts: str) -> list[str]:
    """The names of a plain host field, lower case, "[addr]:22" as "addr"."""
    names = []
    for pattern in hosts.split(","):
        default_port = _DEFAULT_PORT.fullmatch(pattern)
        names.append((default_port.group(1) if default_port else pattern).lower())
    return names


class Unreadable(ValueError):
    """The known_hosts file cannot be read (not text, or the system refuses it): no device's
    pins can be known, so every device is refused. The message names the file."""


def decode(data: bytes, where: str) -> str:
    """The file's text without a leading byte-order mark (as Notepad writes); `where` names the
    file in the error for bytes that are not UTF-8 or a NUL byte."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        line = data[: error.start].count(b"\n") + 1
        raise Unreadable(f"{where} is not a text file: line {line} is not UTF-8") from None
    if "\0" in text:
        line = text[: text.index("\0")].count("\n") + 1
        raise Unreadable(f"{where} is not a text file: line {line} holds a NUL byte")
    return text.removeprefix(BYTE_ORDER_MARK)
