"""Each fault gives the failure a client would meet on a real, misbehaving AP."""

from __future__ import annotations

import socket
import time

import pytest
from lab_client import interactive, url
from netmiko import NetmikoAuthenticationException, NetmikoTimeoutException, ReadTimeout
from paramiko.ssh_exception import SSHException

from airtrace.lab import faults as f


def faulty_ap(lab, kind):
    return next(ap for ap in lab.aps if ap.fault and ap.fault.kind == kind)


def cut(conn):
    """Close the client side at once: a disconnect() from a silent device waits 10 s."""
    conn.remote_conn_pre.close()


def first_piece_after(conn, keys: str) -> str:
    """The first piece of what the device sends back once `keys` are typed."""
    channel = conn.remote_conn
    channel.settimeout(30)
    channel.sendall(keys)
    return channel.recv(65536).decode()


def test_closed_port_refuses_the_connection(fault_lab, sessions):
    ap = faulty_ap(fault_lab, f.CLOSED_PORT)
    with pytest.raises(ConnectionRefusedError):
        socket.create_connection((ap.ip, 22), timeout=5)
    with pytest.raises(NetmikoTimeoutException, match="TCP connection to device failed"):
        sessions.ap(fault_lab, ap)


def test_refused_login(fault_lab, sessions):
    with pytest.raises(NetmikoAuthenticationException):
        sessions.ap(fault_lab, faulty_ap(fault_lab, f.REFUSED_LOGIN))


def test_refused_enable_secret(fault_lab, sessions):
    conn = sessions.ap(fault_lab, faulty_ap(fault_lab, f.REFUSED_ENABLE))
    with pytest.raises(ValueError, match="Failed to enter enable mode"):
        conn.enable()
    conn.write_channel("enable\n")
    conn.read_until_pattern("Password: ")
    conn.write_channel(fault_lab.credentials.ap_enable + "\n")
    assert "% Bad secrets" in conn.read_until_prompt()


def test_hang_echoes_the_command_and_never_answers(fault_lab, sessions):
    conn = sessions.ap(fault_lab, faulty_ap(fault_lab, f.HANG))
    conn.enable()
    assert "Cisco AP Software" in conn.send_command("show version", read_timeout=10)
    with pytest.raises(ReadTimeout, match="Pattern not detected"):
        conn.send_command("show boot", read_timeout=3)
    # the timing-based fallback gets nothing at all, so it too runs out of time
    with pytest.raises(ReadTimeout, match="absolute timer expired"):
        conn.send_command_timing("show version", read_timeout=3)
    cut(conn)


@pytest.mark.parametrize("command", ["show version", "terminal length 0"])
def test_drop_breaks_the_connection_half_way(fault_lab, sessions, command):
    ap = next(ap for ap in fault_lab.aps if ap.fault and ap.fault.command == command)
    conn = sessions.ap(fault_lab, ap)
    conn.enable()
    with pytest.raises(ReadTimeout, match="Pattern not detected"):
        conn.send_command(command, read_timeout=3)
    assert not conn.is_alive()


def test_slow_output_trickles_but_arrives_whole(fault_lab, sessions):
    ap = faulty_ap(fault_lab, f.SLOW_OUTPUT)
    conn = sessions.ap(fault_lab, ap)
    conn.enable()
    start = time.monotonic()
    output = conn.send_command("show boot", read_timeout=30)
    assert time.monotonic() - start >= ap.fault.delay
    assert output.startswith(f"BOOT path-list:      {ap.boot_partition}\n")
    # A bare Enter is not slowed down: the device sends its echo and the prompt together, where a
    # trickled answer would send the echo first and the rest only over the delay.
    assert first_piece_after(conn, "\n") == f"\r\n{ap.name}#"


def test_large_output_is_several_megabytes_after_the_real_answer(fault_lab, sessions):
    ap = faulty_ap(fault_lab, f.LARGE_OUTPUT)
    conn = sessions.ap(fault_lab, ap)
    conn.enable()
    output = conn.send_command(ap.fault.command, read_timeout=120)
    assert len(output) >= ap.fault.target_size * 0.95
    assert output.startswith("Directory of /storage/syslogs/")
    assert conn.send_command("show boot").startswith("BOOT path-list:")


def test_bad_bytes_are_dropped_by_the_reader_and_nothing_else(fault_lab, sessions):
    ap = faulty_ap(fault_lab, f.BAD_BYTES)
    conn = sessions.ap(fault_lab, ap)
    conn.enable()
    output = conn.send_command("show version", read_timeout=120)
    crash_line = next(line for line in output.splitlines() if line.startswith("Last crash"))
    assert crash_line == "Last crash info    :  watchdog ( in task  0x1f"
    assert f"AP Running Image     : {ap.primary_image}\n" in output


def test_drop_during_copy(fault_lab, sessions):
    conn = sessions.ap(fault_lab, faulty_ap(fault_lab, f.DROP_DURING_COPY))
    conn.enable()
    server = fault_lab.file_server
    with pytest.raises(AssertionError, match="no end of the transfer.*!!!!"):
        interactive(conn, f"copy {url(fault_lab)} flash:x.tar", server.user, server.password, 4)
    assert not conn.is_alive()


def test_slow_banner(fault_lab, sessions):
    ap = faulty_ap(fault_lab, f.SLOW_BANNER)
    start = time.monotonic()
    conn = sessions.ap(fault_lab, ap)
    assert time.monotonic() - start >= ap.fault.delay
    assert conn.find_prompt() == f"{ap.name}>"
    with pytest.raises((SSHException, NetmikoTimeoutException)):
        sessions.ap(fault_lab, ap, banner_timeout=1)


def test_the_healthy_aps_of_a_faulty_fleet_answer(fault_lab, sessions):
    for ap in (ap for ap in fault_lab.aps if ap.fault is None):
        conn = sessions.ap(fault_lab, ap)
        conn.enable()
        assert ap.serial in conn.send_command("show inventory")
