"""Each lab device's SSH host key: what it serves, stable for a seed, new with another
generation (`airtrace lab --rekey`)."""

from __future__ import annotations

import socket

import paramiko

from airtrace.lab import LabSetup
from airtrace.lab.fleet.host_keys import public_key


def served_key(address: str) -> str:
    """The host key a device presents in the SSH handshake (no login)."""
    with socket.create_connection((address, 22), timeout=10) as sock:
        transport = paramiko.Transport(sock)
        try:
            transport.start_client(timeout=10)
            key = transport.get_remote_server_key()
        finally:
            transport.close()
    return f"{key.get_name()} {key.get_base64()}"


def test_every_device_serves_its_own_key_derived_from_the_setup(lab_factory):
    with lab_factory(LabSetup(aps=2, seed=3, host_key_generation=2)) as lab:
        addresses = [lab.wlc_ip, *(ap.ip for ap in lab.aps)]
        served = [served_key(address) for address in addresses]
    assert served == [lab.host_key(address) for address in addresses]
    assert len(set(served)) == len(served)
    assert served[0].startswith("ssh-ed25519 ")


def test_keys_stay_for_a_seed_and_change_with_seed_address_or_generation():
    base = LabSetup(seed=3)
    same = public_key(LabSetup(seed=3, aps=9, block=2), "127.2.0.1")
    assert public_key(base, "127.2.0.1") == same  # fleet size and block play no part
    others = {
        public_key(LabSetup(seed=4), "127.2.0.1"),
        public_key(base, "127.2.0.2"),
        public_key(LabSetup(seed=3, host_key_generation=1), "127.2.0.1"),
        public_key(LabSetup(seed=3, host_key_generation=2), "127.2.0.1"),
    }
    assert len(others) == 4 and same not in others
