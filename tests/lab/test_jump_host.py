"""The lab's jump host: one login by its own key, forwards to port 22 of the lab's devices and
nothing else, each one counted and logged; `airtrace lab --jump-host` and the ssh_config it
writes, used by the airtrace commands it runs."""

from __future__ import annotations

import asyncio
import subprocess
import sys
import warnings

import pytest

with warnings.catch_warnings():
    warnings.simplefilter("ignore")  # asyncssh still names DSA keys
    import asyncssh

from airtrace.lab import LabSetup
from airtrace.lab.process.jump_files import CLIENT_KEY, JUMP_USER, KNOWN_HOSTS, SSH_CONFIG
from airtrace.lab.process.jump_host import LOG_FILE, start_jump_host
from airtrace.lab.process.netns import MARK
from tests.airtrace_runner import airtrace_env

WAIT = 30  # seconds any one step against the jump host may take


@pytest.fixture(scope="module")
def lab(lab_factory):
    return lab_factory(LabSetup(aps=2, seed=7))


@pytest.fixture
def jump(lab, tmp_path):
    with start_jump_host(lab, tmp_path) as running:
        yield running


def login(jump, folder, **overrides):
    """A connection to the jump host as its ssh_config describes it, with `overrides`."""
    options = {
        "username": JUMP_USER,
        "client_keys": [str(folder / CLIENT_KEY)],
        "known_hosts": str(folder / KNOWN_HOSTS),
        "agent_path": None,
        "password": None,
        "login_timeout": WAIT,
        **overrides,
    }
    return asyncssh.connect(jump.address, jump.port, **options)


def test_the_jump_host_forwards_only_to_the_ssh_port_of_the_labs_devices(lab, jump, tmp_path):
    device = lab.aps[1].ip
    elsewhere = [(device, 23), ("127.250.0.1", 22), ("localhost", 22), (jump.address, 22)]

    async def visit() -> tuple[bytes, list[str]]:
        async with login(jump, tmp_path) as connection:
            reader, writer = await connection.open_connection(device, 22)
            greeting = await asyncio.wait_for(reader.readline(), WAIT)
            writer.close()
            outcomes = []
            for host, port in elsewhere:
                with pytest.raises(asyncssh.ChannelOpenError) as refused:
                    await connection.open_connection(host, port)
                outcomes.append(refused.value.reason)
            with pytest.raises(asyncssh.ChannelOpenError):  # no shell, no command
                await connection.run("show version", timeout=WAIT)
            with pytest.raises(asyncssh.ChannelListenError):  # no listening port
                await connection.forward_remote_port("", 2222, "localhost", 22)
            return greeting, outcomes

    greeting, outcomes = asyncio.run(asyncio.wait_for(visit(), 4 * WAIT))
    assert greeting.startswith(b"SSH-2.0-")
    assert outcomes == ["this jump host forwards only to port 22 of the lab's devices"] * 4
    assert jump.forwards() == [f"{device}:22"]
    assert jump.refused() == [f"{host}:{port}" for host, port in elsewhere]
    logged = (tmp_path / LOG_FILE).read_text().splitlines()
    assert logged[1:] == [f"forward 1: '{device}:22'"] + [
        f"refused forward {n}: '{host}:{port}'" for n, (host, port) in enumerate(elsewhere, 1)
    ]
    assert (tmp_path / CLIENT_KEY).stat().st_mode & 0o777 == 0o600


@pytest.mark.parametrize(
    "overrides",
    [
        {"username": "root"},
        {"client_keys": [asyncssh.generate_private_key("ssh-ed25519")]},
        {"client_keys": None, "password": "jump"},
    ],
    ids=["other-user", "other-key", "password"],
)
def test_the_jump_host_admits_its_own_login_only(jump, tmp_path, overrides):
    async def attempt() -> None:
        async with login(jump, tmp_path, **overrides):
            pass

    with pytest.raises(asyncssh.PermissionDenied):
        asyncio.run(asyncio.wait_for(attempt(), WAIT))


def run_lab(folder, *command):
    """`airtrace --workdir FOLDER lab --aps 2 --jump-host -- COMMAND` in a namespace of its own."""
    env = {k: v for k, v in airtrace_env().items() if k != MARK}
    lab = [sys.executable, "-m", "airtrace.cli", "--workdir", str(folder), "lab", "--aps", "2"]
    return subprocess.run(
        [*lab, "--jump-host", "--", *command],
        capture_output=True,
        text=True,
        env=env,
        timeout=180,
    )


def test_lab_command_puts_the_devices_behind_its_jump_host(tmp_path):
    done = run_lab(tmp_path, sys.executable, "-m", "airtrace.cli", "inventory")
    assert done.returncode == 0, done.stderr
    assert "2 APs" in done.stdout
    ssh_config = tmp_path / SSH_CONFIG
    assert f"jump host at 127.5.0.1 port 22 (user {JUMP_USER}); ssh_config {ssh_config}" in (
        done.stderr
    )
    # The inventory (its AP list, then its site tags) went through the jump host: the
    # ssh_config reached it without an option.
    assert (tmp_path / LOG_FILE).read_text().splitlines()[1:] == [
        "forward 1: '127.1.0.1:22'",
        "forward 2: '127.1.0.1:22'",
    ]
    assert "Host 127.1.0.1 127.2.*\n  ProxyJump airtrace-lab-jump\n" in ssh_config.read_text()

    ssh_config.write_text("Host *\n  User me\n")  # a configuration of the user's own
    refused = run_lab(tmp_path, "true")
    assert refused.returncode == 1 and refused.stdout == ""
    assert refused.stderr.count("\n") == 1 and "lab did not write" in refused.stderr
    assert ssh_config.read_text() == "Host *\n  User me\n"
