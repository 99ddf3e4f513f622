"""The known_hosts line reader: which lines name a device, which keys can be used, and the file
as a whole (byte-order mark, bytes that are not text), then what KnownHosts makes of it."""

from __future__ import annotations

import base64
import subprocess
import sys

import pytest
from paramiko.hostkeys import HostKeys

from airtrace.cli.host.host_keys import KnownHosts
from airtrace.cli.host.known_hosts_format import Unreadable, decode, names_host, parse_line
from airtrace.lab import LabSetup
from airtrace.lab.fleet.host_keys import public_key
from tests.airtrace_runner import airtrace_env

KEY = public_key(LabSetup(), "127.2.0.1")  # "ssh-ed25519 AAAA..."
OTHER = public_key(LabSetup(), "127.2.0.2")
BLOB = KEY.split()[1]
CUT = BLOB[: len(BLOB) // 2 // 4 * 4]  # Base64 that decodes, of half a key

RSA_PAST_END = b"\x00\x00\x00\x07ssh-rsa\x00\x00\x00\x01\x03\x00\x0f\xff\xff\x01"


@pytest.mark.parametrize(
    ("line", "problem"),
    [
        (f"10.0.0.5 {KEY}", ""),
        (f"10.0.0.5 {KEY} a comment with  spaces", ""),
        (f"  10.0.0.5\t\t{KEY}\r", ""),
        (f"@revoked 10.0.0.5 {KEY}", ""),
        (f"10.0.0.5 ssh-ed25519 {CUT}", "the ssh-ed25519 key is damaged or cut short"),
        (f"10.0.0.5 ssh-ed25519 {BLOB[:-3]}", "the key is not Base64"),
        (f"10.0.0.5 ssh-ed25519 {base64.b64encode(b'x' * 51).decode()}", "damaged"),
        (f"10.0.0.5 ssh-ed25519 {BLOB}AAAA", "damaged"),  # bytes after the key
        (f"10.0.0.5 ecdsa-sha2-nistp256 {BLOB}", "damaged"),  # the key is of another type
        # An RSA number whose length runs past the end: told at once, not read as a megabyte.
        (f"10.0.0.5 ssh-rsa {base64.b64encode(RSA_PAST_END).decode()}", "damaged"),
        (f"10.0.0.5 ssh-ed25519-x {BLOB}", "unknown key type 'ssh-ed25519-x'"),
        (f"10.0.0.5 ssh-ed25519-cert-v01@openssh.com {BLOB}", "unknown key type"),
        (f"10.0.0.5 rsa-sha2-256 {BLOB}", "unknown key type 'rsa-sha2-256'"),
        ("10.0.0.5 ssh-ed25519", "no key data"),
        ("10.0.0.5", "no key after the host names"),
        (f"@cert-authority 10.0.0.* {KEY}", "host certificates (@cert-authority) cannot be"),
        (f"@revokd 10.0.0.5 {KEY}", "unknown marker '@revokd'"),
        ("@revoked", "no key after the host names"),
    ],
)
def test_a_line_says_why_its_key_cannot_be_used(line, problem):
    parsed = parse_line(line)
    assert parsed is not None
    assert problem in parsed.problem and bool(parsed.problem) == bool(problem)
    assert (parsed.key is None) == bool(problem)


@pytest.mark.parametrize("line", ["", "   \t", "# 10.0.0.5 ssh-ed25519 AAAA", "  #x"])
def test_blank_lines_and_comments_are_no_lines(line):
    assert parse_line(line) is None


# A fixed salt: the cases' names must be the same in every process that collects them.
SALT = "|1|" + base64.b64encode(bytes(range(20))).decode()
HASHED = HostKeys.hash_host("10.0.0.5", SALT)


@pytest.mark.parametrize(
    ("hosts", "name", "named"),
    [
        ("10.0.0.5", "10.0.0.5", True),
        ("10.0.0.50", "10.0.0.5", False),
        ("a,10.0.0.5,b", "10.0.0.5", True),
        ("[10.0.0.5]:22", "10.0.0.5", True),
        ("[10.0.0.5]:022", "10.0.0.5", False),
        ("[10.0.0.5]:2222", "10.0.0.5", False),
        ("[10.0.0.5]:2222", "[10.0.0.5]:2222", True),
        ("10.0.0.5", "[10.0.0.5]:2222", False),
        ("Wlc.Example", "wlc.example", True),
        ("10.0.0.*", "10.0.0.5", True),
        ("10.0.0.?", "10.0.0.5", True),
        ("10.0.0.?", "10.0.0.50", False),
        ("*", "10.0.0.5", True),
        ("10.0.0.*,!10.0.0.5", "10.0.0.5", False),
        ("10.0.0.*,!10.0.0.5", "10.0.0.6", True),
        ("!10.0.0.6", "10.0.0.5", False),
        ("[10.0.0.*]:22", "10.0.0.5", True),
        (HASHED, "10.0.0.5", True),
        (HASHED, "10.0.0.6", False),
        (HostKeys.hash_host("[10.0.0.5]:22", SALT), "10.0.0.5", True),
        ("|1|bad|hash", "10.0.0.5", False),
        ("", "10.0.0.5", False),
    ],
)
def test_which_host_fields_name_a_device(hosts, name, named):
    assert names_host(hosts, name) is named


def test_a_pattern_of_many_wildcards_is_answered_at_once():
    # Tried as a regular expression, this line took minutes per device name (the stars can
    # split the name in billions of ways); run apart so that a hang fails within the bound.
    pattern = "*?" * 20 + "b"
    check = f"from {names_host.__module__} import names_host as n; "
    check += f"print(n({pattern!r}, 'a' * 40), n({pattern!r}, 'a' * 40 + 'b'))"
    done = subprocess.run(
        [sys.executable, "-c", check],
        capture_output=True,
        text=True,
        timeout=60,
        check=True,
        env=airtrace_env(),
    )
    assert done.stdout.split() == ["False", "True"]


def test_the_file_is_text_without_its_byte_order_mark():
    assert decode("\ufeffa\r\nb\n".encode(), "kh") == "a\r\nb\n"
    with pytest.raises(Unreadable, match="^kh is not a text file: line 2 is not UTF-8$"):
        decode(b"a\n\xff\xfe\n", "kh")
    with pytest.raises(Unreadable, match="^kh is not a text file: line 3 holds a NUL byte$"):
        decode(b"a\nb\nc\0\n", "kh")


def test_keys_for_a_device_gather_every_line_naming_it(tmp_path):
    path = tmp_path / "known_hosts"
    path.write_bytes(
        (
            f"\ufeff10.0.0.5 {KEY}\r\n"
            f"10.0.0.9 ssh-ed25519 {CUT}\r\n"  # damaged, but names another device
            f"[10.0.0.5]:22 {OTHER}\r\n"
            f"10.0.0.* {KEY}\r\n"
            f"@revoked 10.0.0.5 {OTHER}\r\n"
            f"@cert-authority *.example {KEY}\r\n"
        ).encode()
    )
    known = KnownHosts(path)
    five = known.keys_for("10.0.0.5")
    assert [k.get_base64() for k in five.pinned] == [BLOB, BLOB]  # the revoked one left out
    assert [(n, k.get_base64()) for n, k in five.revoked] == [(5, OTHER.split()[1])]
    assert five.unusable == ()
    six = known.keys_for("10.0.0.6")
    assert [k.get_base64() for k in six.pinned] == [BLOB] and not six.revoked
    assert [(u.number, u.hosts) for u in known.keys_for("10.0.0.9").unusable] == [(2, "10.0.0.9")]
    assert [u.number for u in known.keys_for("ap1.example").unusable] == [6]
    assert known.lines_for("10.0.0.5") == [f"10.0.0.5 {KEY}", f"10.0.0.* {KEY}"]
    listed = [(p.names, p.marker) for p in known.pinned()]
    assert listed == [
        (("10.0.0.5",), ""),
        (("[10.0.0.5]:22",), ""),
        (("10.0.0.*",), ""),
        (("10.0.0.5",), "@revoked"),
    ]
    assert [u.number for u in known.unusable()] == [2, 6]


def test_pinning_and_forgetting_keep_every_other_line(tmp_path):
    path = tmp_path / "known_hosts"
    path.write_text(
        f"\ufeff# mine\n10.0.0.5 ssh-ed25519 {CUT}\n[10.0.0.5]:22 {KEY}\n"
        f"@revoked 10.0.0.5 {OTHER}\n10.0.0.* {KEY}\n10.0.0.6 {OTHER}\n"
    )
    known = KnownHosts(path)
    assert known.forget("10.0.0.5") == 2  # the damaged line and the "[addr]:22" one
    kept = f"@revoked 10.0.0.5 {OTHER}\n10.0.0.* {KEY}\n10.0.0.6 {OTHER}\n"
    assert path.read_text() == f"\ufeff# mine\n{kept}"  # the byte-order mark stays
    known.pin("10.0.0.6", KnownHosts(path).keys_for("10.0.0.6").pinned[0])  # pinned already
    assert path.read_text().count("\n") == 4


@pytest.mark.parametrize(
    ("data", "message"),
    [
        (b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", "is not a text file: line 1 is not UTF-8"),
        (b"10.0.0.5 \x00\x01\x02\n", "is not a text file: line 1 holds a NUL byte"),
    ],
)
def test_a_file_that_is_not_text_is_named_by_every_use(tmp_path, data, message):
    path = tmp_path / "known_hosts"
    path.write_bytes(data)
    known = KnownHosts(path)  # reading it is no failure yet: commands without devices go on
    for use in (
        lambda: known.keys_for("10.0.0.5"),
        known.pinned,
        lambda: known.forget("10.0.0.5"),
        lambda: known.pin("10.0.0.5", parse_line(f"x {KEY}").key),
    ):
        with pytest.raises(Unreadable) as error:
            use()
        assert str(error.value) == f"{path} {message}"
    assert path.read_bytes() == data
