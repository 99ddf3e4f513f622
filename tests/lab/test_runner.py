"""Starting and stopping labs from Python, in a server process or in a thread."""

from __future__ import annotations

import socket

import pytest

from airtrace.lab import LabSetup, recovery_group, start_lab


def greeting(ip: str) -> bytes:
    with socket.create_connection((ip, 22), timeout=5) as sock:
        return sock.recv(8)


@pytest.mark.parametrize("in_thread", [False, True], ids=["process", "thread"])
def test_lab_serves_until_stopped(in_thread):
    lab = start_lab(LabSetup(aps=3, block=7), in_thread=in_thread)
    with lab:
        assert greeting(lab.wlc_ip) == b"SSH-2.0-"
        assert greeting(lab.aps[2].ip) == b"SSH-2.0-"
        cpu = lab.cpu_seconds()
        assert (cpu is None) == in_thread and (in_thread or cpu > 0)
    with pytest.raises(ConnectionRefusedError):
        greeting(lab.wlc_ip)


def test_lab_tells_what_the_analysis_should_find():
    with start_lab(LabSetup(aps=11, seed=3, block=8)) as lab:
        expected = lab.expected_groups()
        assert list(expected) == [ap.name for ap in lab.aps]
        assert expected == {ap.name: recovery_group(ap) for ap in lab.aps}
        assert lab.config_values()["WLC"]["wlc_ip"] == "127.81.0.1"


def test_the_factory_gives_the_block_of_a_stopped_lab_to_the_next_one(lab_factory):
    first = lab_factory(LabSetup(aps=1))
    block = first.setup.block
    first.stop()
    with pytest.raises(ConnectionRefusedError):
        greeting(first.wlc_ip)
    with lab_factory(LabSetup(aps=1)) as second:
        assert second.setup.block == block
        assert greeting(second.wlc_ip) == b"SSH-2.0-"
