"""Scrambled secret values: _xor_bytes, encrypt_value, decrypt_value."""

import base64

import pytest

from tests.oracles.secrets import xor_bytes

# The key that a build gets unless it names another.
DEFAULT_KEY = "aIrTr4ce-K3y!"

# Secrets and their stored forms under DEFAULT_KEY: the UTF-8 bytes XORed with the repeated key,
# in Base64, behind the marker.
ROUND_TRIP = [
    ("a", "ENC::AA=="),
    ("hunter2", "ENC::CTwcIBdGUQ=="),
    ("pässwörd", "ENC::EYrWJwFDoNNfLw=="),
    ("日本語のパスワード", "ENC::h97Xsu6Yi8+zqLLXwuLYkdbL1+DKzsiPmqLo"),
    ("emoji 😀 inside", "ENC::BCQdPhsUk/q1yxMQTxIgFjE="),
    ("ENC::looks-scrambled", "ENC::JAcxbkhYDApGOB4KQhMoHzYeUQc="),
    ("ENC::", "ENC::JAcxbkg="),
    (
        " spaces, %percent% and ;semicolons ",
        "ENC::QToCNRFREEkNbkMcUwIsHCBXFAILSWsICkQMIBE7HlsNFg0=",
    ),
]


@pytest.mark.parametrize(("secret", "stored_form"), ROUND_TRIP)
def test_encrypt_value_round_trips_and_matches_stored_form(sweep, monkeypatch, secret, stored_form):
    assert sweep.decrypt_value(sweep.encrypt_value(secret)) == secret  # under the build's key
    monkeypatch.setattr(sweep, "_XOR_KEY", DEFAULT_KEY)
    stored = sweep.encrypt_value(secret)
    assert stored == stored_form
    assert sweep.encrypt_value(secret) == stored  # no random element
    assert sweep.decrypt_value(stored) == secret


@pytest.mark.parametrize(
    ("secret", "length"),
    [("a", 9), ("é", 9), ("abc", 9), ("€", 9), ("abcd", 13), ("😀", 13)],
    ids=["1 byte", "2 bytes", "3 bytes", "3-byte char", "4 bytes", "4-byte char"],
)
def test_encrypt_value_length_follows_utf8_bytes(sweep, secret, length):
    assert len(sweep.encrypt_value(secret)) == length


def test_empty_text_stays_empty(sweep):
    assert sweep.encrypt_value("") == ""
    assert sweep.decrypt_value("") == ""


def test_double_scrambling_unscrambles_one_layer(sweep):
    once = sweep.encrypt_value("secret")
    assert sweep.decrypt_value(sweep.encrypt_value(once)) == once


def test_decrypt_value_ignores_characters_outside_the_alphabet(sweep):
    body = sweep.encrypt_value("secret")[5:]
    assert sweep.decrypt_value("ENC::" + body[:3] + "!\n" + body[3:]) == "secret"
    assert sweep.decrypt_value("ENC::####") == ""


def _stored_bytes(sweep, raw):
    key = sweep._XOR_KEY.encode()
    return "ENC::" + base64.b64encode(xor_bytes(raw, key)).decode()


@pytest.mark.parametrize(
    "value",
    [
        "hunter2",
        "enc::YWJj",  # marker in lower case: a plain value
        "ENC::YWJ",  # wrong padding
        "ENC::\udc80",  # a body without a UTF-8 form
        "ENC::A",  # one data character too many
    ],
)
def test_decrypt_value_returns_plain_and_damaged_values_unchanged(sweep, value):
    assert sweep.decrypt_value(value) == value


def test_decrypt_value_returns_invalid_utf8_result_unchanged(sweep):
    foreign = _stored_bytes(sweep, b"\xff\xfe")  # as a value scrambled under another key looks
    assert sweep.decrypt_value(foreign) == foreign


def test_decrypt_value_of_marker_alone_is_empty(sweep):
    assert sweep.decrypt_value("ENC::") == ""


def test_encrypt_value_fails_for_text_without_utf8_form(sweep):
    with pytest.raises(UnicodeEncodeError):
        sweep.encrypt_value("pw\ud800")


def test_key_and_marker_are_read_from_the_module_when_used(sweep, monkeypatch):
    default_form = sweep.encrypt_value("secret")
    monkeypatch.setattr(sweep, "_XOR_KEY", "0123456789abc")
    monkeypatch.setattr(sweep, "ENC_PREFIX", "X::")
    stored = sweep.encrypt_value("secret")
    assert stored.startswith("X::") and stored[3:] != default_form[5:]
    assert sweep.decrypt_value(stored) == "secret"
    assert sweep.decrypt_value(default_form) == default_form  # no longer marked


@pytest.mark.parametrize(
    ("data", "key", "expected"),
    [
        (b"", b"k", b""),
        (b"", b"", b""),
        (b"abc", b"\x00", b"abc"),
        (b"\x01\x02\x03\x04\x05", b"\xff\x00", b"\xfe\x02\xfc\x04\xfa"),
        (bytes(range(20)), bytes(13), bytes(range(20))),
    ],
)
def test_xor_bytes_repeats_the_key(sweep, data, key, expected):
    assert sweep._xor_bytes(data, key) == expected
    assert sweep._xor_bytes(data=expected, key=key) == data


def test_xor_bytes_empty_key_with_data_divides_by_zero(sweep):
    with pytest.raises(ZeroDivisionError):
        sweep._xor_bytes(b"a", b"")


class _Text(str):
    pass


@pytest.mark.parametrize(
    ("name", "args"),
    [
        ("_xor_bytes", (bytearray(b"a"), b"k")),
        ("_xor_bytes", (b"a", "k")),
        ("_xor_bytes", (None, b"k")),
        ("encrypt_value", (None,)),
        ("encrypt_value", (b"pw",)),
        ("encrypt_value", (_Text("pw"),)),
        ("decrypt_value", (5,)),
        ("decrypt_value", (_Text("ENC::YWJj"),)),
    ],
)
def test_arguments_of_the_wrong_type_raise_type_error(sweep, name, args):
    with pytest.raises(TypeError, match=rf"{name}\(\) argument '\w+' must be "):
        getattr(sweep, name)(*args)
