"""tests.oracles.known_hosts: what a known_hosts file says about one device, in plain Python,
written apart from the command line's reader: host patterns through fnmatch and hmac, keys
through cryptography's OpenSSH parser.

`verdict(data, name)` is one of
- ("unreadable",): the file is not UTF-8 text or holds a NUL byte;
- ("refused", N): line N is the first that names the device and whose key cannot be used;
- ("keys", pinned, revoked): the frozensets of key blobs pinned for the device (revoked ones
  left out) and revoked for it.
"""

from __future__ import annotations

import base64
import fnmatch
import hashlib
import hmac
import re

from cryptography.hazmat.primitives import serialization

KEY_TYPES = {"ssh-ed25519", "ssh-rsa", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384"}
KEY_TYPES |= {"ecdsa-sha2-nistp521"}
MARKERS = {"", "@revoked", "@cert-authority"}


def hashed_name_matches(pattern: str, name: str) -> bool:
    parts = pattern.split("|")
    if len(parts) != 4:
        return False
    try:
        salt = base64.b64decode(parts[2], validate=True)
    except ValueError:  # binascii.Error, or letters outside ASCII
        return False
    if len(salt) != 20:
        return False
    digest = hmac.new(salt, name.encode(), hashlib.sha1).digest()
    return pattern == f"|1|{base64.b64encode(salt).decode()}|{base64.b64encode(digest).decode()}"


def pattern_matches(pattern: str, name: str) -> bool:
    if pattern.startswith("|1|"):
        forms = [name] if name.startswith("[") else [name, f"[{name}]:22"]
        return any(hashed_name_matches(pattern, form) for form in forms)
    if pattern.startswith("[") and pattern.endswith("]:22"):
        pattern = pattern[1:-4]
    # fnmatch's own classes "[...]" are not OpenSSH's: a "[" is taken as itself.
    return fnmatch.fnmatchcase(name.lower(), pattern.lower().replace("[", "[[]"))


def names(hosts: str, name: str) -> bool:
    matched = False
    for pattern in hosts.split(","):
        if pattern.startswith("!"):
            if pattern_matches(pattern[1:], name):
                return False
        elif pattern_matches(pattern, name):
            matched = True
    return matched


def key_blob(key_type: str, data: str) -> bytes | None:
    """The key's blob when the line's type and Base64 carry exactly one intact key of that type."""
    if key_type not in KEY_TYPES:
        return None
    try:
        blob = base64.b64decode(data, validate=True)
        key = serialization.load_ssh_public_key(f"{key_type} {data}".encode())
    except (
        ValueError,
        TypeError,
        NotImplementedError,
    ):  # NotImplementedError: compressed EC points
        return None
    written = key.public_bytes(serialization.Encoding.OpenSSH, serialization.PublicFormat.OpenSSH)
    return blob if written.split()[:2] == [key_type.encode(), base64.b64encode(blob)] else None


def verdict(data: bytes, name: str) -> tuple:
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return ("unreadable",)
    if "\0" in text:
        return ("unreadable",)
    if text.startswith("\ufeff"):
        text = text[1:]
    pinned, revoked = [], set()
    for number, line in enumerate(text.splitlines(), 1):
        fields = [f for f in re.split("[ \t]+", line.strip(" \t\r\n")) if f]
        if not fields or fields[0].startswith("#"):
            continue
        marker = fields.pop(0) if fields[0].startswith("@") else ""
        if not fields or not names(fields[0], name):
            continue
        blob = key_blob(fields[1], fields[2]) if len(fields) >= 3 else None
        if marker not in MARKERS or marker == "@cert-authority" or blob is None:
            return ("refused", number)
        (revoked.add if marker else pinned.append)(blob)
    return ("keys", frozenset(pinned) - revoked, frozenset(revoked))
