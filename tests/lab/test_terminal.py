"""The device line discipline, byte by byte over a raw SSH shell channel."""

from __future__ import annotations

import time

import paramiko
import pytest

from airtrace.lab.devices.ap_outputs import show_boot


@pytest.fixture
def shell(lab):
    ap = lab.aps[0]
    client = paramiko.SSHClient()
    client.set_missing_host_key_policy(paramiko.AutoAddPolicy())
    logins = lab.credentials
    client.connect(
        ap.ip, 22, logins.ap_user, logins.ap_pasw, look_for_keys=False, allow_agent=False
    )
    channel = client.invoke_shell(term="vt100", width=511, height=1000)
    assert read_until(channel, f"{ap.name}>".encode()) == f"\r\n{ap.name}>".encode()
    yield channel
    client.close()


def read_until(channel, ending: bytes, timeout: float = 5.0) -> bytes:
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(ending):
        if time.monotonic() > deadline:
            raise AssertionError(f"no {ending!r} at the end of {data!r}")
        if channel.recv_ready():
            data += channel.recv(65536)
        else:
            time.sleep(0.01)
    return data


def wire(text: str) -> bytes:
    return text.replace("\n", "\r\n").encode()


def test_typed_ahead_lines_are_echoed_when_read(lab, shell):
    ap = lab.aps[0]
    prompt = f"{ap.name}>"
    shell.send(b"show boot\nshow boot\n")
    answer = b"show boot\r\n" + wire(show_boot(ap)) + prompt.encode()
    transcript = read_until(shell, answer * 2)
    assert transcript == answer * 2  # no prompt before the second echo, none doubled
    shell.send(b"\r\n\r")
    assert read_until(shell, (b"\r\n" + prompt.encode()) * 2) == (b"\r\n" + prompt.encode()) * 2


def test_erase_removes_the_last_character(lab, shell):
    shell.send(b"show bootx\x7f\r")
    expected = b"show bootx\b \b\r\n" + wire(show_boot(lab.aps[0])) + f"{lab.aps[0].name}>".encode()
    assert read_until(shell, f"{lab.aps[0].name}>".encode()) == expected


def test_enable_secret_is_not_echoed(lab, shell):
    secret = lab.credentials.ap_enable
    shell.send(b"enable\n")
    assert read_until(shell, b"Password: ") == b"enable\r\nPassword: "
    shell.send(secret.encode() + b"\n")
    assert read_until(shell, f"{lab.aps[0].name}#".encode()) == f"\r\n{lab.aps[0].name}#".encode()


def test_unknown_command_marks_it(lab, shell):
    prompt = f"{lab.aps[0].name}>"
    shell.send(b"frobnicate now\n")
    transcript = read_until(shell, prompt.encode())
    assert transcript == wire(
        f"frobnicate now\n{' ' * len(prompt)}^\n% Invalid input detected at '^' marker.\n{prompt}"
    )
