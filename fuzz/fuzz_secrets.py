"""fuzz/fuzz_secrets.py: the scrambling of stored secrets and the safe file name, against the same
rules in plain Python.

From one input: a secret that must come back from its stored form, a stored form to unscramble
(damaged ones come back unchanged), data and a key for the XOR step, and a name for
_safe_filename (whose plain-Python form lives in tests/engine/frame/test_safe_filename.py).
"""

import base64
import binascii
import random
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

import atheris  # noqa: E402

from fuzz import driver  # noqa: E402

safe_filename_rules = driver.oracle("tests/engine/frame", "test_safe_filename")

SweepCore = driver.engine()
KEY = SweepCore._XOR_KEY.encode()


def xor_bytes(data: bytes, key: bytes) -> bytes:
    return bytes(b ^ key[i % len(key)] for i, b in enumerate(data))


def encrypt_value(val: str) -> str:
    if not val:
        return val
    return "ENC::" + base64.b64encode(xor_bytes(val.encode(), KEY)).decode("ascii")


def decrypt_value(val: str) -> str:
    if not val or not val.startswith("ENC::"):
        return val
    try:
        return xor_bytes(base64.b64decode(val[5:].encode()), KEY).decode()
    except (binascii.Error, UnicodeError, ValueError):
        return val


def check(data: bytes) -> None:
    fdp = atheris.FuzzedDataProvider(data)
    secret = fdp.ConsumeUnicode(fdp.ConsumeIntInRange(0, 64))
    stored = "ENC::" + fdp.ConsumeUnicode(fdp.ConsumeIntInRange(0, 64))
    raw = fdp.ConsumeBytes(fdp.ConsumeIntInRange(0, 64))
    key = fdp.ConsumeBytes(fdp.ConsumeIntInRange(0, 16))
    name = fdp.ConsumeUnicode(fdp.ConsumeIntInRange(0, 200))

    scrambled = driver.outcome(SweepCore.encrypt_value, secret)
    same(scrambled, driver.outcome(encrypt_value, secret), "encrypt_value", secret)
    if isinstance(scrambled[0], str):
        same(SweepCore.decrypt_value(scrambled[0]), secret, "round trip", secret)
    for val in (stored, stored[5:], "ENC::" + base64.b64encode(raw).decode()):
        same(SweepCore.decrypt_value(val), decrypt_value(val), "decrypt_value", val)
    expected = driver.outcome(xor_bytes, raw, key)
    if not key and raw:  # the modulo of an empty key
        expected = ((ZeroDivisionError, "integer modulo by zero"), "")
    same(driver.outcome(SweepCore._xor_bytes, raw, key), expected, "_xor_bytes", (raw, key))
    same(
        SweepCore._safe_filename(name),
        safe_filename_rules.python_safe_filename(name),
        "_safe_filename",
        name,
    )


def same(ours, theirs, what, given) -> None:
    if ours != theirs:
        raise AssertionError(f"{what}({given!a}): {ours!a} != {theirs!a}")


def mutate(data: bytes, rng: random.Random) -> bytes:
    return driver.edit_lines(data, rng, SNIPPETS)


SNIPPETS = [b"ENC::", b"=", b"==", b"+/", b"\xed\xa0\x80", b"\xf0\x9f\x98\x80", b".", b"..", b"/"]
SNIPPETS += driver.AWKWARD


if __name__ == "__main__":
    driver.fuzz("secrets", check, mutate, max_len=1024)
