"""fuzz/fuzz_secrets.py: the scrambling of stored secrets and the safe file name, against the same
rules in plain Python (tests/oracles/secrets.py and tests/oracles/safe_filename.py).

From one input: a secret that must come back from its stored form, a stored form to unscramble
(damaged ones come back unchanged), data and a key for the XOR step, and a name for
_safe_filename.
"""

import base64
import random

import atheris

from fuzz import driver

with atheris.instrument_imports():
    from tests.oracles import secrets
    from tests.oracles.safe_filename import safe_filename

SweepCore = driver.engine()
KEY = SweepCore._XOR_KEY.encode()


def check(data: bytes) -> None:
    fdp = atheris.FuzzedDataProvider(data)
    secret = fdp.ConsumeUnicode(fdp.ConsumeIntInRange(0, 64))
    stored = "ENC::" + fdp.ConsumeUnicode(fdp.ConsumeIntInRange(0, 64))
    raw = fdp.ConsumeBytes(fdp.ConsumeIntInRange(0, 64))
    key = fdp.ConsumeBytes(fdp.ConsumeIntInRange(0, 16))
    name = fdp.ConsumeUnicode(fdp.ConsumeIntInRange(0, 200))

    scrambled = driver.outcome(SweepCore.encrypt_value, secret)
    same(scrambled, driver.outcome(secrets.encrypt_value, secret, KEY), "encrypt_value", secret)
    if isinstance(scrambled[0], str):
        same(SweepCore.decrypt_value(scrambled[0]), secret, "round trip", secret)
    for val in (stored, stored[5:], "ENC::" + base64.b64encode(raw).decode()):
        same(SweepCore.decrypt_value(val), secrets.decrypt_value(val, KEY), "decrypt_value", val)
    expected = driver.outcome(secrets.xor_bytes, raw, key)
    if not key and raw:  # the modulo of an empty key
        expected = ((ZeroDivisionError, "integer modulo by zero"), "")
    same(driver.outcome(SweepCore._xor_bytes, raw, key), expected, "_xor_bytes", (raw, key))
    same(SweepCore._safe_filename(name), safe_filename(name), "_safe_filename", name)


def same(ours, theirs, what, given) -> None:
    if ours != theirs:
        raise AssertionError(f"{what}({given!a}): {ours!a} != {theirs!a}")


def mutate(data: bytes, rng: random.Random) -> bytes:
    return driver.edit_lines(data, rng, SNIPPETS)


SNIPPETS = [b"ENC::", b"=", b"==", b"+/", b"\xed\xa0\x80", b"\xf0\x9f\x98\x80", b".", b"..", b"/"]
SNIPPETS += driver.AWKWARD


if __name__ == "__main__":
    driver.fuzz("secrets", check, mutate, max_len=1024)
