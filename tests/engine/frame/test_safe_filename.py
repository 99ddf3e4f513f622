"""_safe_filename: the file-name stem of an AP's log file."""

import random

import pytest

from tests.oracles.safe_filename import safe_filename as python_safe_filename

CASES = [
    ("AP 01/2", "AP_01_2"),
    ("AP-01.", "AP-01"),
    ("...", "UNKNOWN"),
    ("", "UNKNOWN"),
    ("..ap", "..ap"),
    ("a.b..c...", "a.b..c"),
    ("x" * 200, "x" * 120),
    ("a" * 119 + ".b", "a" * 119 + "."),  # the cut comes after the dots went
    ("a b  c", "a_b__c"),  # one underscore per character, runs kept
    ("C:\\ap\\01:2*?", "C__ap_01_2__"),
    ("under_score-dash", "under_score-dash"),
    ("Caf\u00e9_\u00dc\u00df", "Caf\u00e9_\u00dc\u00df"),  # letters of every script survive
    ("\u65e5\u672c\u8a9e\u0661\u0662\u00b2", "\u65e5\u672c\u8a9e\u0661\u0662\u00b2"),
    ("e\u0301", "e_"),  # a combining mark is no word character
    ("ap\U0001f4e1x", "ap_x"),  # one underscore for a character outside the BMP
    ("a\u00a0b\u3000c", "a_b_c"),
    ("nul\x00\x1f", "nul__"),
    ("lone\ud800", "lone_"),
    ("\ud800.", "_"),
    ("\u00e9" * 130, "\u00e9" * 120),  # 120 characters, not 120 bytes
]


@pytest.mark.parametrize(("name", "expected"), CASES)
def test_safe_filename(sweep, name, expected):
    assert python_safe_filename(name) == expected  # the table itself is Python's answer
    assert sweep._safe_filename(name) == expected


def test_safe_filename_matches_python_on_random_names(sweep):
    rng = random.Random(7)
    alphabet = "aZ09_-. /\\:\t\u00e9\u00df\u0301\u0661\u00b2\u00a0\u3000\u4e2d\U0001f4e1\ud800\x00"
    for _ in range(3000):
        length = rng.choice([0, 1, 2, 5, 20, 119, 120, 121, 130])
        name = "".join(
            rng.choice(alphabet) if rng.random() < 0.85 else chr(rng.randint(0x80, 0x10FFFF))
            for _ in range(length)
        )
        if rng.random() < 0.3:
            name += "." * rng.randint(1, 4)
        assert sweep._safe_filename(name) == python_safe_filename(name), ascii(name)
