"""airtrace.lab.fleet.host_keys: the SSH host key of each lab device, derived from the lab's setup.

A device's ed25519 key follows from the seed, the device's address and the key generation alone:
a lab started again presents the same keys, so a client that pinned them trusts it again, and a
lab started with another generation (`airtrace lab --rekey`) presents new keys on every device,
as if each had been re-imaged, or replaced by an impostor. Keys of different devices differ, so a
test can also change the key of one device.
"""

from __future__ import annotations

import hashlib

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

from .lab_setup import LabSetup


def _private_key(setup: LabSetup, address: str) -> Ed25519PrivateKey:
    material = f"airtrace-lab host key/{setup.seed}/{setup.host_key_generation}/{address}"
    return Ed25519PrivateKey.from_private_bytes(hashlib.sha256(material.encode()).digest())


def private_key_der(setup: LabSetup, address: str) -> bytes:
    """The device's private key as PKCS#8 DER, for its SSH server (the quickest form to load)."""
    return _private_key(setup, address).private_bytes(
        serialization.Encoding.DER,
        serialization.PrivateFormat.PKCS8,
        serialization.NoEncryption(),
    )


def public_key(setup: LabSetup, address: str) -> str:
    """The device's public key as a known_hosts line carries it: "ssh-ed25519 AAAA..."."""
    return (
        _private_key(setup, address)
        .public_key()
        .public_bytes(serialization.Encoding.OpenSSH, serialization.PublicFormat.OpenSSH)
        .decode()
    )
