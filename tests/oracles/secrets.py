"""tests.oracles.secrets: the scrambling of stored secrets in plain Python: a repeating-key XOR
of the UTF-8 bytes, Base64, behind the "ENC::" marker; a damaged stored form comes back
unchanged."""

import base64
import binascii

MARKER = "ENC::"


def xor_bytes(data: bytes, key: bytes) -> bytes:
    return bytes(b ^ key[i % len(key)] for i, b in enumerate(data))


def encrypt_value(val: str, key: bytes) -> str:
    if not val:
        return val
    return MARKER + base64.b64encode(xor_bytes(val.encode(), key)).decode("ascii")


def decrypt_value(val: str, key: bytes) -> str:
    if not val or not val.startswith(MARKER):
        return val
    try:
        return xor_bytes(base64.b64decode(val[len(MARKER) :].encode()), key).decode()
    except (binascii.Error, UnicodeError, ValueError):
        return val
