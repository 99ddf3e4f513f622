"""The controller through real netmiko with the engine's session parameters."""

from __future__ import annotations

import ipaddress
import time

import pytest
from netmiko import NetmikoAuthenticationException, NetmikoTimeoutException

from airtrace.lab import Fault, LabSetup, start_lab
from airtrace.lab import faults as f


def is_ipv4(token: str) -> bool:
    try:
        ipaddress.IPv4Address(token)
    except ValueError:
        return False
    return True


def summary_rows(output: str) -> list[tuple[str, str, str]]:
    """(address, model, name) of each AP line, found the tolerant way the engine reads the table."""
    rows = []
    for line in output.splitlines():
        tokens = line.split()
        if (
            not line.strip()
            or line.lower().startswith("number of aps")
            or set(line.strip()) <= {"-"}
        ):
            continue
        address = next((t for t in tokens if is_ipv4(t)), None)
        if len(tokens) >= 4 and address:
            rows.append((address, tokens[2], tokens[0]))
    return rows


@pytest.fixture(scope="module")
def old_layout_lab():
    with start_lab(LabSetup(aps=9, seed=2, summary_layout="location-first", block=3)) as lab:
        yield lab


def test_login_is_privileged_and_paging_commands_pass(lab, sessions):
    conn = sessions.wlc(lab)
    assert conn.find_prompt() == "WLC-9800-1#"
    for command in ("term len 0", "terminal length 0", "terminal width 511"):
        assert conn.send_command(command) == ""


def test_uptime_query_gives_the_hostname_line(lab, sessions):
    output = sessions.wlc(lab).send_command("show version | i uptime is", read_timeout=60)
    assert output.strip() == "WLC-9800-1 uptime is 2 weeks, 3 days, 4 hours, 5 minutes"


def test_ap_summary_lists_every_ap(lab, old_layout_lab, sessions):
    for running in (lab, old_layout_lab):
        output = sessions.wlc(running).send_command("show ap summary", read_timeout=180)
        assert summary_rows(output) == [(ap.ip, ap.model, ap.name) for ap in running.aps]
    assert f"Number of APs: {len(lab.aps)}\n" in sessions.wlc(lab).send_command("show ap summary")
    long_location = max((ap.location for ap in old_layout_lab.aps), key=len)
    assert len(long_location) > 33  # the address column moves in this layout


def test_tag_summary_counts_and_filters_by_site_tag(lab, sessions):
    conn = sessions.wlc(lab)
    full = conn.send_command("show ap tag summary", read_timeout=180)
    assert full.splitlines()[0] == f"Number of APs: {len(lab.aps)}"
    filtered = conn.send_command("show ap tag summary | inc site-north", read_timeout=120)
    names = [line.split()[0] for line in filtered.splitlines() if line.strip()]
    assert names == [ap.name for ap in lab.aps if ap.site_tag == "site-north"] != []
    assert conn.send_command("show ap tag summary | inc no-such-tag", read_timeout=120) == ""


def test_empty_controller(sessions):
    with start_lab(LabSetup(aps=0, block=4)) as empty:
        conn = sessions.wlc(empty)
        assert summary_rows(conn.send_command("show ap summary")) == []
        assert "Number of APs: 0" in conn.send_command("show ap tag summary")
        conn.disconnect()


@pytest.mark.parametrize(("answer", "reloads"), [("y", True), ("n", False)])
def test_confirmed_reload_the_way_the_engine_sends_it(lab, sessions, answer, reloads):
    conn = sessions.wlc(lab)
    conn.write_channel("reload\n")
    time.sleep(1)
    conn.write_channel(answer + "\n")
    time.sleep(1)
    output = conn.read_channel()
    assert "Proceed with reload? [confirm]" in output
    assert ("Reload requested" in output) == reloads
    assert conn.is_alive() != reloads


def test_anything_else_is_invalid_input(lab, sessions):
    assert "% Invalid input detected at '^' marker." in sessions.wlc(lab).send_command("show ap")


@pytest.mark.parametrize(
    ("kind", "error"),
    [(f.CLOSED_PORT, NetmikoTimeoutException), (f.REFUSED_LOGIN, NetmikoAuthenticationException)],
)
def test_controller_faults(sessions, kind, error):
    with start_lab(LabSetup(aps=2, wlc_fault=Fault(kind), block=6)) as faulty:
        with pytest.raises(error):
            sessions.wlc(faulty)
        ap = sessions.ap(faulty, faulty.aps[0])  # the APs behind it still answer
        assert ap.find_prompt() == f"{faulty.aps[0].name}>"
        ap.disconnect()
