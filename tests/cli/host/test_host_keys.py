"""SSH host keys pinned by the command line: the check around netmiko's ConnectHandler against
the lab's devices, confd/known_hosts, and a changed key refused end to end."""

from __future__ import annotations

import base64
import hashlib
import json
import os
import subprocess
import sys
import threading
from pathlib import Path

import netmiko
import pytest
from paramiko import PKey
from paramiko.hostkeys import HostKeys

from airtrace.cli.host.host_keys import (
    HostKeyChanged,
    HostKeyPolicy,
    HostKeyUnknown,
    KnownHosts,
    host_key_name,
)
from airtrace.lab import LabSetup
from airtrace.lab.fleet.host_keys import public_key
from airtrace.lab.process.netns import MARK
from airtrace.lab.process.server import DeviceServer
from tests.airtrace_runner import airtrace, airtrace_argv, airtrace_env

TIMEOUTS = {"conn_timeout": 30, "banner_timeout": 30, "auth_timeout": 30}


@pytest.fixture(scope="module")
def lab(lab_factory):
    # In this process, so that a test can watch the passwords that reach the devices.
    with lab_factory(LabSetup(aps=6, seed=2), in_thread=True) as running:
        yield running


@pytest.fixture
def passwords(monkeypatch):
    """The addresses of the devices that received a password, in order."""
    received: list[str] = []
    validate = DeviceServer.validate_password

    def record(server, username, password):
        received.append(server._device.ip)
        return validate(server, username, password)

    monkeypatch.setattr(DeviceServer, "validate_password", record)
    return received


def wlc_login(lab, **overrides):
    logins = lab.credentials
    params = {"device_type": "cisco_ios", "host": lab.wlc_ip, "username": logins.wlc_user}
    return {**params, "password": logins.wlc_pasw, **TIMEOUTS, **overrides}


def ap_login(lab, ap):
    logins = lab.credentials
    params = {"device_type": "cisco_xe", "host": ap.ip, "username": logins.ap_user}
    return {**params, "password": logins.ap_pasw, **TIMEOUTS}


def pinned_line(lab, address: str) -> str:
    return f"{address} {lab.host_key(address)}"


def openssh_fingerprint(public_line: str) -> str:
    """What `ssh-keygen -l` shows for a "type base64" key: the SHA-256 of the key blob, in
    Base64 without padding."""
    blob = base64.b64decode(public_line.split()[1])
    return "SHA256:" + base64.b64encode(hashlib.sha256(blob).digest()).decode().rstrip("=")


def checked_connect(path: Path, mode: str = "pin"):
    policy = HostKeyPolicy(KnownHosts(path), mode)
    return policy, policy.wrap(netmiko.ConnectHandler)


def test_unknown_device_is_pinned_after_its_first_login_and_trusted_again(tmp_path, lab, passwords):
    known_hosts = tmp_path / "known_hosts"
    _, connect = checked_connect(known_hosts)
    connect(**wlc_login(lab)).disconnect()
    assert known_hosts.read_text() == pinned_line(lab, lab.wlc_ip) + "\n"
    assert known_hosts.stat().st_mode & 0o777 == 0o600

    session = connect(**wlc_login(lab))
    assert session.find_prompt().endswith("#")
    session.disconnect()
    assert known_hosts.read_text() == pinned_line(lab, lab.wlc_ip) + "\n"
    assert passwords == [lab.wlc_ip, lab.wlc_ip]


def test_changed_key_is_refused_before_any_password_is_sent(tmp_path, lab, passwords):
    known_hosts = tmp_path / "known_hosts"
    impostor = lab.host_key(lab.aps[0].ip)  # a real key, but not the controller's
    known_hosts.write_text(f"# kept as it is\n{lab.wlc_ip} {impostor}\n")
    before = known_hosts.read_text()
    policy, connect = checked_connect(known_hosts)
    with pytest.raises(HostKeyChanged) as refused:
        connect(**wlc_login(lab))
    assert refused.value.reason == "host key changed"
    assert refused.value.host == lab.wlc_ip and lab.wlc_ip in str(refused.value)
    assert policy.refused == {lab.wlc_ip: "host key changed"}
    assert passwords == []
    assert known_hosts.read_text() == before


def test_strict_mode_refuses_a_device_without_a_pinned_key(tmp_path, lab, passwords):
    known_hosts = tmp_path / "known_hosts"
    policy, connect = checked_connect(known_hosts, "strict")
    with pytest.raises(HostKeyChanged) as refused:
        connect(**wlc_login(lab))
    assert isinstance(refused.value, HostKeyUnknown)
    assert refused.value.reason == "host key unknown"
    assert policy.refused == {lab.wlc_ip: "host key unknown"}
    assert passwords == [] and not known_hosts.exists()

    known_hosts.write_text(pinned_line(lab, lab.wlc_ip) + "\n")
    _, connect = checked_connect(known_hosts, "strict")
    connect(**wlc_login(lab)).disconnect()


def test_a_failed_login_pins_nothing(tmp_path, lab):
    known_hosts = tmp_path / "known_hosts"
    _, connect = checked_connect(known_hosts)
    with pytest.raises(netmiko.NetmikoAuthenticationException):
        connect(**wlc_login(lab, password="wrong"))
    assert not known_hosts.exists()


def test_first_logins_on_many_threads_pin_every_device_once(tmp_path, lab):
    known_hosts = tmp_path / "known_hosts"
    _, connect = checked_connect(known_hosts)
    failures = []

    def login(ap):
        try:
            connect(**ap_login(lab, ap)).disconnect()
        except Exception as error:
            failures.append(error)

    threads = [threading.Thread(target=login, args=(ap,)) for ap in lab.aps]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(120)
    assert failures == [] and not any(thread.is_alive() for thread in threads)
    lines = known_hosts.read_text().splitlines()
    assert sorted(lines) == sorted(pinned_line(lab, ap.ip) for ap in lab.aps)
    assert os.listdir(tmp_path) == ["known_hosts"]  # no temporary file left behind


def _old_key(address: str) -> str:
    """The key a lab device presented before it was re-keyed (another generation's)."""
    return public_key(LabSetup(aps=6, seed=2, host_key_generation=1), address)


def _cut(key: str) -> str:
    kind, data = key.split()
    return f"{kind} {data[: len(data) // 2 // 4 * 4]}"


def _file(lab, template: str) -> bytes:
    """A known_hosts file from a template naming the controller ({wlc}, {net}.* its network,
    {hashed}) and keys: {old} pinned before it was re-keyed, {now} the one it presents, {cut}
    the old one cut short, {data} the Base64 of the old one. "\\udcff" is the byte 0xff."""
    wlc = lab.wlc_ip
    data = _old_key(wlc).split()[1]
    values = {
        "wlc": wlc,
        "net": wlc.rsplit(".", 1)[0],
        "old": _old_key(wlc),
        "now": lab.host_key(wlc),
        "cut": _cut(_old_key(wlc)),
        "data": data,
        "hashed": HostKeys.hash_host(wlc),
    }
    return template.format(**values).encode("utf-8", "surrogateescape")


REFUSED = [
    # (known_hosts, reason, what the refusal says)
    ("\ufeff{wlc} {old}\r\n", "host key changed", "not the key pinned in"),
    ("[{wlc}]:22 {old}\n", "host key changed", "not the key pinned in"),
    ("{net}.* {old}\n", "host key changed", "not the key pinned in"),
    ("{hashed} {old}\n", "host key changed", "not the key pinned in"),
    ("# pinned\n{wlc} {cut}\n", "host key pin unusable", "line 2 of {path} cannot be used"),
    ("{wlc} ssh-ed25519-x {data}\n", "host key pin unusable", "unknown key type 'ssh-ed25519-x'"),
    ("{hashed} {cut}\n", "host key pin unusable", "line 1 of {path}"),
    ("@cert-authority {net}.* {old}\n", "host key pin unusable", "(@cert-authority)"),
    ("@revokd {wlc} {now}\n", "host key pin unusable", "unknown marker '@revokd'"),
    ("{wlc} {now}\n10.9.9.9,{wlc} {cut}\n", "host key pin unusable", "line 2 of {path}"),
    ("@revoked {wlc} {now}\n", "host key revoked", "its key is revoked on line 1 of {path}"),
    ("{wlc} {now}\n@revoked * {now}\n", "host key revoked", "revoked on line 2 of {path}"),
    ("{wlc} {now}\n\udcff\n", "host key pin unusable", "{path} is not a text file: line 2"),
    ("{wlc} \0{now}\n", "host key pin unusable", "{path} is not a text file: line 1 holds"),
]


@pytest.mark.parametrize(("template", "reason", "says"), REFUSED)
def test_a_rekeyed_controller_behind_any_pin_form_is_refused_without_a_login(
    tmp_path, lab, passwords, template, reason, says
):
    known_hosts = tmp_path / "known_hosts"
    known_hosts.write_bytes(_file(lab, template))
    before = known_hosts.read_bytes()
    policy, connect = checked_connect(known_hosts)
    with pytest.raises(HostKeyChanged) as refused:
        connect(**wlc_login(lab))
    assert refused.value.reason == reason
    assert says.format(path=known_hosts) in str(refused.value)
    assert policy.refused == {lab.wlc_ip: reason}
    assert passwords == []
    assert known_hosts.read_bytes() == before


ACCEPTED = [
    # (known_hosts, the lines after the login: the same, or one pinned at the end)
    "\ufeff# saved by Notepad\r\n{wlc} {now}\r\n",
    "[{wlc}]:22 {now}\n",
    "{wlc} {old}\n{wlc} {now}\n",  # any pinned key of the type offered
    "{net}.*,!10.9.9.9 {now}\n",
    "{hashed} {now}\n",
    "10.9.9.9 {cut}\n10.9.9.8 ssh-x y\n@cert-authority 10.9.9.* {old}\n{wlc} {now}\n",
]


@pytest.mark.parametrize("template", ACCEPTED)
def test_a_readable_pin_of_the_presented_key_logs_in(tmp_path, lab, passwords, template):
    known_hosts = tmp_path / "known_hosts"
    known_hosts.write_bytes(_file(lab, template))
    before = known_hosts.read_bytes()
    policy, connect = checked_connect(known_hosts, "strict")
    connect(**wlc_login(lab)).disconnect()
    assert passwords == [lab.wlc_ip] and policy.refused == {}
    assert known_hosts.read_bytes() == before


def test_a_device_whose_only_lines_revoke_other_keys_is_unknown(tmp_path, lab, passwords):
    known_hosts = tmp_path / "known_hosts"
    known_hosts.write_bytes(_file(lab, "@revoked {wlc} {old}\n"))
    policy, connect = checked_connect(known_hosts, "strict")
    with pytest.raises(HostKeyUnknown):
        connect(**wlc_login(lab))
    assert passwords == []

    _, connect = checked_connect(known_hosts)
    connect(**wlc_login(lab)).disconnect()
    assert known_hosts.read_bytes() == _file(lab, "@revoked {wlc} {old}\n{wlc} {now}\n")
    assert passwords == [lab.wlc_ip]


def test_forget_drops_every_key_of_an_address_and_keeps_the_rest(tmp_path):
    key_a = public_key(LabSetup(), "127.2.0.1")
    key_b = public_key(LabSetup(), "127.2.0.2")
    hashed = HostKeys.hash_host("10.0.0.5")
    known_hosts = tmp_path / "known_hosts"
    known_hosts.write_text(
        f"# pinned by hand\n10.0.0.5 {key_a}\n[10.0.0.5]:2222 {key_a}\n"
        f"{hashed} {key_b}\n10.0.0.50 {key_b}\n10.0.0.6,10.0.0.7 {key_b}\n"
    )
    known = KnownHosts(known_hosts)
    assert len(known.lines_for("10.0.0.5")) == 2  # the plain and the hashed line
    assert known.lines_for("10.0.0.7") == [f"10.0.0.6,10.0.0.7 {key_b}"]

    assert known.forget("10.0.0.5") == 3
    assert known.forget("10.0.0.5") == 0
    assert known_hosts.read_text() == (
        f"# pinned by hand\n10.0.0.50 {key_b}\n10.0.0.6,10.0.0.7 {key_b}\n"
    )
    assert known_hosts.stat().st_mode & 0o777 == 0o600
    assert known.lines_for("10.0.0.5") == []
    listed = KnownHosts(known_hosts).pinned()
    assert [(p.names, p.key_type) for p in listed] == [
        (("10.0.0.50",), "ssh-ed25519"),
        (("10.0.0.6", "10.0.0.7"), "ssh-ed25519"),
    ]
    assert [p.fingerprint for p in listed] == [openssh_fingerprint(key_b)] * 2
    assert [p.marker for p in listed] == ["", ""]


def test_forget_matches_names_in_any_case_and_within_a_line_of_several(tmp_path):
    key = public_key(LabSetup(), "127.2.0.1")
    known_hosts = tmp_path / "known_hosts"
    known_hosts.write_text(
        f"WLC.Example {key}\n[Wlc.Example]:2222 {key}\n10.0.0.8,10.0.0.9 {key}\n"
    )
    known = KnownHosts(known_hosts)
    assert known.forget("wlc.EXAMPLE") == 2
    assert known.forget("10.0.0.9") == 1  # the line goes whole, with the other name on it
    assert known_hosts.read_text() == ""
    assert KnownHosts(tmp_path / "none").forget("10.0.0.9") == 0


def test_a_pin_is_added_once_and_a_revoked_key_pins_nothing(tmp_path):
    key_a = public_key(LabSetup(), "127.2.0.1")
    key_b = public_key(LabSetup(), "127.2.0.2")
    known_hosts = tmp_path / "known_hosts"
    known_hosts.write_text(f"WLC.Example {key_a}\n@revoked 10.0.0.6 {key_b}\n10.0.0.6 {key_b}\n")
    known = KnownHosts(known_hosts)
    assert known.lines_for("wlc.EXAMPLE") == [f"WLC.Example {key_a}"]
    assert known.lines_for("10.0.0.6") == []  # its only pin is of a revoked key
    key_type, blob = key_a.split()
    known.pin("wlc.example", PKey.from_type_string(key_type, base64.b64decode(blob)))
    assert known_hosts.read_text().count("\n") == 3  # pinned already: nothing added


@pytest.mark.parametrize(
    ("port", "name"),
    [(None, "10.0.0.5"), (22, "10.0.0.5"), (2222, "[10.0.0.5]:2222")],
)
def test_a_key_is_filed_under_its_port_unless_that_is_the_ssh_port(tmp_path, port, name):
    key_plain = public_key(LabSetup(), "127.2.0.1")
    key_on_port = public_key(LabSetup(), "127.2.0.2")
    known_hosts = tmp_path / "known_hosts"
    known_hosts.write_text(f"10.0.0.5 {key_plain}\n[10.0.0.5]:2222 {key_on_port}\n")
    assert host_key_name("10.0.0.5", port) == name
    pinned = KnownHosts(known_hosts).keys_for(name).pinned
    expected = key_on_port if port == 2222 else key_plain
    assert [f"{k.get_name()} {k.get_base64()}" for k in pinned] == [expected]


def lab_run(workdir: Path, *lab_options: str, command: tuple[str, ...], timeout: float = 240):
    """`airtrace --workdir DIR lab --aps 2 --seed 3 OPTIONS -- airtrace COMMAND`, in a network
    namespace of its own (the lab's block 0 addresses are this test process's too)."""
    env = {k: v for k, v in airtrace_env().items() if k not in (MARK, "AIRTRACE_WORKDIR")}
    lab = airtrace_argv(workdir, "lab", "--aps", "2", "--seed", "3", *lab_options)
    # The lab names its working folder to the command it starts, in the shared runner's
    # environment (this checkout first on the module search path).
    inner = [sys.executable, "-m", "airtrace.cli", *command]
    return subprocess.run(
        [*lab, "--", *inner],
        cwd=workdir,
        env=env,
        capture_output=True,
        text=True,
        timeout=timeout,
    )


def test_a_rekeyed_lab_is_refused_until_its_keys_are_forgotten(tmp_path):
    (tmp_path / "cmds.txt").write_text("show boot\n")
    poll = ("poll", "--commands", "cmds.txt")
    setup, rekeyed = LabSetup(aps=2, seed=3), LabSetup(aps=2, seed=3, host_key_generation=1)
    wlc, aps = setup.wlc_address, [setup.ap_address(0), setup.ap_address(1)]

    first = lab_run(tmp_path, command=poll)
    assert first.returncode == 0, first.stderr
    known_hosts = tmp_path / "confd" / "known_hosts"
    pins = {line.split()[0]: line.split(" ", 1)[1] for line in known_hosts.read_text().splitlines()}
    assert pins == {address: public_key(setup, address) for address in [wlc, *aps]}
    assert known_hosts.stat().st_mode & 0o777 == 0o600

    # Every device now presents another key: the controller is refused, in one line.
    refused = lab_run(tmp_path, "--rekey", command=("inventory",))
    assert refused.returncode == 1
    assert refused.stderr.splitlines()[-1].startswith(f"airtrace: host key changed for {wlc}:")
    assert "airtrace hostkeys forget" in refused.stderr and "Traceback" not in refused.stderr
    unchecked = lab_run(tmp_path, "--rekey", command=("--host-keys", "off", "inventory"))
    assert unchecked.returncode == 0, unchecked.stderr

    # With the controller forgotten, it is pinned again; the APs are refused, the run goes on.
    assert airtrace(tmp_path, "hostkeys", "forget", wlc).returncode == 0
    refused_aps = lab_run(tmp_path, "--rekey", command=poll)
    assert refused_aps.returncode == 3
    assert f"host key changed: {', '.join(aps)}" in refused_aps.stderr
    run_folder = Path(refused_aps.stdout.rsplit("AP logs in ", 1)[1].strip())
    records = json.loads((run_folder / "results.json").read_text())["aps"]
    assert {(r["address"], r["status"], r["reason"]) for r in records} == {
        (address, "failed", "host key changed") for address in aps
    }

    forgotten = airtrace(tmp_path, "hostkeys", "forget", *aps)
    assert forgotten.returncode == 0 and forgotten.stdout.count("forgot the host key") == 2
    again = lab_run(tmp_path, "--rekey", command=poll)
    assert again.returncode == 0, again.stderr
    known = KnownHosts(known_hosts)
    for address in [wlc, *aps]:
        assert known.lines_for(address) == [f"{address} {public_key(rekeyed, address)}"]
    wide = {"COLUMNS": "200"}  # table rows unfolded
    listed = airtrace(tmp_path, "hostkeys", "list", extra_env=wide).stdout
    for address in [wlc, *aps]:
        fingerprint = openssh_fingerprint(public_key(rekeyed, address))
        assert f"{address} │ ssh-ed25519 │ {fingerprint}" in listed

    unknown = airtrace(tmp_path, "hostkeys", "forget", "10.9.9.9")
    assert unknown.returncode == 1 and "no host key pinned for 10.9.9.9" in unknown.stderr


def test_unusable_pins_are_named_by_the_command_line(tmp_path):
    (tmp_path / "cmds.txt").write_text("show boot\n")
    setup = LabSetup(aps=2, seed=3)
    wlc, aps = setup.wlc_address, [setup.ap_address(0), setup.ap_address(1)]
    known_hosts = tmp_path / "confd" / "known_hosts"
    known_hosts.parent.mkdir()
    known_hosts.write_text(
        f"{wlc} {public_key(setup, wlc)}\n{aps[0]} {_cut(public_key(setup, aps[0]))}\n"
        f"@revoked {aps[1]} {public_key(setup, aps[1])}\n"
    )

    # The AP behind the damaged line and the one presenting a revoked key: refused, the run
    # goes on, each note says which line.
    polled = lab_run(tmp_path, command=("poll", "--commands", "cmds.txt"))
    assert polled.returncode == 3, polled.stderr
    assert (
        f"host key pin unusable: {aps[0]} (line 2 of {known_hosts} cannot be used: the "
        "ssh-ed25519 key is damaged or cut short; refused before login; fix or remove that line)"
    ) in polled.stderr
    assert f"host key revoked: {aps[1]} (its key is revoked on line 3 of {known_hosts}" in (
        polled.stderr
    )
    wide = {"COLUMNS": "200"}
    listed = airtrace(tmp_path, "hostkeys", "list", extra_env=wide)
    assert listed.returncode == 0
    assert f"{aps[1]} │ ssh-ed25519 (@revoked) │" in listed.stdout
    assert f"line 2 of {known_hosts} cannot be used" in listed.stdout

    # The re-keyed controller behind a damaged line: one line, naming the file and the line.
    known_hosts.write_text(f"# mine\n{wlc} {_cut(public_key(setup, wlc))}\n")
    refused = lab_run(tmp_path, "--rekey", command=("inventory",))
    assert refused.returncode == 1
    assert refused.stderr.splitlines()[-1] == (
        f"airtrace: host key pin unusable for {wlc}: line 2 of {known_hosts} cannot be used: "
        "the ssh-ed25519 key is damaged or cut short; refused before login; fix or remove that line"
    )
    forgotten = airtrace(tmp_path, "hostkeys", "forget", wlc)  # a damaged line goes too
    assert forgotten.returncode == 0 and known_hosts.read_text() == "# mine\n"

    # A file that is not text: every use names it.
    known_hosts.write_bytes(b"\xff\xfe1\x002\x007\x00")
    not_text = f"{known_hosts} is not a text file: line 1 is not UTF-8"
    for run in (
        lab_run(tmp_path, command=("inventory",)),
        airtrace(tmp_path, "hostkeys", "list"),
        airtrace(tmp_path, "hostkeys", "forget", wlc),
    ):
        assert run.returncode == 1 and not_text in run.stderr.splitlines()[-1], run.stderr
        assert "Traceback" not in run.stderr
