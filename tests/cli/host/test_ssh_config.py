"""--ssh-config: every session through an OpenSSH client configuration, here the lab's jump host
(real netmiko, the real ssh client), with the devices' host keys pinned as ever; the port check
that a proxied device skips; a file that is not there refused before anything runs."""

from __future__ import annotations

import inspect

import pytest

from airtrace.cli import main
from airtrace.cli.host.ssh_config import SshConfig
from airtrace.lab import LabSetup
from airtrace.lab.process.config_ini import write_config_ini
from airtrace.lab.process.jump_host import start_jump_host
from tests.airtrace_runner import airtrace
from tests.fakes import FakePortCheck


@pytest.fixture(scope="module")
def lab(lab_factory):
    return lab_factory(LabSetup(aps=4, seed=6))


@pytest.fixture
def jump(lab, tmp_path):
    write_config_ini(lab.config_values(), tmp_path)
    with start_jump_host(lab, tmp_path) as running:
        yield running


def test_aps_are_polled_through_the_jump_host_with_their_keys_pinned(lab, jump, tmp_path):
    config = tmp_path / "ssh_config"
    listed = airtrace(tmp_path, "--ssh-config", config, "inventory", timeout=120)
    assert listed.returncode == 0, listed.stderr
    commands = tmp_path / "commands.txt"
    commands.write_text("show boot\n", encoding="utf-8")
    polled_aps = lab.aps[:3]
    named = [option for ap in polled_aps for option in ("--ap", ap.name)]
    polled = airtrace(tmp_path, "--ssh-config", config, "poll", "--commands", commands, *named,
                      timeout=120)  # fmt: skip
    assert polled.returncode == 0, polled.stderr
    assert "polled 3 of 3 APs: 3 succeeded, 0 failed" in polled.stdout

    # One forward per session: the controller's two (its AP list, its site tags), then each
    # AP's. The devices are reachable directly too, so a session that went around the jump host
    # would be missing here.
    forwards = jump.forwards()
    assert forwards[:2] == [f"{lab.wlc_ip}:22"] * 2
    assert sorted(forwards[2:]) == sorted(f"{ap.ip}:22" for ap in polled_aps)
    assert jump.refused() == []
    # The keys pinned are the devices' own, presented through the tunnel.
    devices = [lab.wlc_ip, *(ap.ip for ap in polled_aps)]
    pinned = (tmp_path / "confd" / "known_hosts").read_text().splitlines()
    assert sorted(pinned) == sorted(f"{a} {lab.host_key(a)}" for a in devices)

    # A pin that the device's key does not match refuses it, through the tunnel as directly.
    first, other = polled_aps[0], polled_aps[1]
    changed = [line.replace(lab.host_key(first.ip), lab.host_key(other.ip)) for line in pinned]
    (tmp_path / "confd" / "known_hosts").write_text("\n".join(changed) + "\n")
    refused = airtrace(tmp_path, "--ssh-config", config, "poll", "--commands", commands,
                       "--ap", first.name, timeout=120)  # fmt: skip
    assert refused.returncode == 3, refused.stderr  # the AP failed
    assert f"host key changed: {first.ip} (refused before login" in refused.stderr
    assert jump.forwards()[len(forwards)] == f"{first.ip}:22"


def test_a_controller_reachable_only_through_the_jump_host_is_not_probed_directly(
    lab, jump, tmp_path
):
    # Nothing listens on this address: the controller is reached as the jump host's HostName.
    hidden = "127.250.0.1"
    values = lab.config_values()
    write_config_ini({**values, "WLC": {**values["WLC"], "wlc_ip": hidden}}, tmp_path)
    config = tmp_path / "behind_jump.conf"
    config.write_text(
        (tmp_path / "ssh_config").read_text()
        + f"\nHost {hidden}\n  HostName {lab.wlc_ip}\n  ProxyJump airtrace-lab-jump\n"
    )
    listed = airtrace(tmp_path, "--ssh-config", config, "inventory", timeout=120)
    assert listed.returncode == 0, listed.stderr
    assert f"{len(lab.aps)} APs" in listed.stdout
    assert jump.forwards() == [f"{lab.wlc_ip}:22"] * 2  # its AP list, its site tags
    pinned = (tmp_path / "confd" / "known_hosts").read_text()
    assert pinned == f"{hidden} {lab.host_key(lab.wlc_ip)}\n"
    # The key pinned under the configured address is checked under its HostName next time.
    again = airtrace(tmp_path, "--ssh-config", config, "inventory", timeout=120)
    assert again.returncode == 0, again.stderr
    assert jump.forwards() == [f"{lab.wlc_ip}:22"] * 4


def test_the_port_check_skips_proxied_addresses_and_keeps_the_engines_signature(sweep, tmp_path):
    config = tmp_path / "ssh_config"
    config.write_text(
        "Host 10.9.9.1\n  ProxyJump hop\n"
        "Host 10.9.9.2\n  ProxyCommand ssh -W %h:%p hop\n"
        "Host 10.9.9.3\n  ProxyJump none\n"
        "Host 10.9.9.4\n  ProxyCommand none\n"
    )
    probe = FakePortCheck()
    probe.open = False
    port_open = SshConfig(str(config)).wrap_port_check(probe)
    assert port_open("10.9.9.1") is True and port_open("10.9.9.2", timeout=3) is True
    assert probe.calls == []  # never probed directly
    for address in ("10.9.9.3", "10.9.9.4", "10.9.9.9"):
        assert port_open(address, timeout=3) is False
    assert port_open("10.9.9.6", 2222, timeout=1) is False
    assert probe.calls == [
        (("10.9.9.3",), {"timeout": 3}),
        (("10.9.9.4",), {"timeout": 3}),
        (("10.9.9.9",), {"timeout": 3}),
        (("10.9.9.6", 2222), {"timeout": 1}),
    ]
    engine_check = SshConfig(str(config)).wrap_port_check(sweep.ssh_port_open)
    assert inspect.signature(engine_check) == inspect.signature(sweep.ssh_port_open)


@pytest.mark.parametrize("given", ["option", "environment", "folder"])
def test_an_ssh_config_that_is_no_file_ends_with_exit_code_2(tmp_path, capsys, monkeypatch, given):
    missing = tmp_path / ("confd" if given == "folder" else "no_such_ssh_config")
    if given == "folder":
        missing.mkdir()
    if given == "environment":
        monkeypatch.setenv("AIRTRACE_SSH_CONFIG", str(missing))
        option = []
    else:
        option = ["--ssh-config", str(missing)]
    argv = ["--workdir", str(tmp_path), *option, "poll", "--commands", "c"]
    assert main(argv) == 2
    said = capsys.readouterr()
    problem = "is a directory" if given == "folder" else "does not exist"
    errors = [line for line in said.err.splitlines() if line.startswith("Error:")]
    assert errors == [f"Error: Invalid value for '--ssh-config': File {str(missing)!r} {problem}."]
    assert said.out == ""
    assert [p for p in tmp_path.iterdir() if p != missing] == []  # nothing ran
