"""fuzz/fuzz_known_hosts.py: the command line's known_hosts reader on arbitrary file bytes,
against the same rules written apart in tests/oracles/known_hosts.py.

For each device name (a fixed few, and the first host pattern of some lines of the input) the
reader must give the oracle's verdict: the file not text, the first line naming the device that
cannot be used, or the keys pinned and revoked for it. Then, for a device with no line naming
it, pinning its key must make exactly that key its pin and leave every other name's verdict
alone.
"""

import random
import re

import atheris

from fuzz import driver

with atheris.instrument_imports():
    from airtrace.cli.host.host_keys import KnownHosts
    from airtrace.cli.host.known_hosts_format import Unreadable, parse_line
    from tests.oracles.known_hosts import verdict

FOLDER = driver.scratch_folder()
PATH = FOLDER / "known_hosts"
NAMES = ["10.0.0.5", "[10.0.0.5]:2222", "127.1.0.1", "wlc.example", "10.0.0.6"]
NEW_NAME = "10.200.0.1"  # named by no seed; the pin round trip needs it unnamed
NEW_KEY = parse_line(
    "x ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl"
).key


def reader_verdict(known: KnownHosts, name: str) -> tuple:
    try:
        keys = known.keys_for(name)
    except Unreadable as error:
        if not str(error).startswith(str(PATH)):
            raise AssertionError(f"the error does not name the file: {error}") from None
        return ("unreadable",)
    if keys.unusable:
        return ("refused", keys.unusable[0].number)
    return (
        "keys",
        frozenset(k.asbytes() for k in keys.pinned),
        frozenset(k.asbytes() for _, k in keys.revoked),
    )


def names_in(data: bytes) -> list[str]:
    """The fixed names, and the first host pattern of up to three lines of the input."""
    found = []
    for line in data.decode("utf-8", "replace").splitlines()[:3]:
        fields = [f for f in re.split("[ \t]+", line.strip(" \t\r\n\ufeff")) if f]
        if fields and fields[0].startswith("@"):
            fields.pop(0)
        if fields:
            found.append(fields[0].split(",")[0].lstrip("!"))
    return NAMES + [n for n in found if n and not n.startswith("|")]


def check(data: bytes) -> None:
    PATH.write_bytes(data)
    known = KnownHosts(PATH)
    names = names_in(data)
    verdicts = {}
    for name in names:
        ours, theirs = reader_verdict(known, name), verdict(data, name)
        if ours != theirs:
            raise AssertionError(f"{name!a}:\n  reader: {ours!a}\n  oracle: {theirs!a}")
        verdicts[name] = ours
    if verdict(data, NEW_NAME) != ("keys", frozenset(), frozenset()):
        return
    known.pin(NEW_NAME, NEW_KEY)
    again = KnownHosts(PATH)
    pinned = reader_verdict(again, NEW_NAME)
    if pinned != ("keys", frozenset([NEW_KEY.asbytes()]), frozenset()):
        raise AssertionError(f"pinned {NEW_NAME}, read back {pinned!a}")
    for name in names:
        after = reader_verdict(again, name)
        if after != verdicts[name]:
            raise AssertionError(f"pinning {NEW_NAME} changed {name!a}: {after!a}")


def mutate(data: bytes, rng: random.Random) -> bytes:
    return driver.edit_lines(data, rng, SNIPPETS)


SNIPPETS = [
    b"@revoked ",
    b"@cert-authority ",
    b"@",
    b"#",
    b"!",
    b"*",
    b"?",
    b",",
    b"[",
    b"]:22",
    b"]:2222",
    b"|1|",
    b"\xef\xbb\xbf",
    b"\x00",
    b"ssh-ed25519 ",
    b"ssh-rsa ",
    b"ecdsa-sha2-nistp256 ",
    b"ssh-ed25519-cert-v01@openssh.com ",
    b"AAAA",
    b"=",
    b"10.0.0.5 ",
    b"127.1.0.1",
    b"WLC.example",
    b"\t",
    b"  ",
]
SNIPPETS += driver.AWKWARD + driver.LINE_ENDS


if __name__ == "__main__":
    driver.fuzz("known_hosts", check, mutate, max_len=4096)
