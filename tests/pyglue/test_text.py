"""The Python-exact text helpers of pyexact/text.h against Python's own str methods and re."""

import random
import re

import _airtrace_probe as probe
import pytest

# Inputs where a hand-written helper usually parts ways with Python.
AWKWARD = [
    "",
    " ",
    "a",
    "  a  b  ",
    "\t\n\x0b\x0c\r a \r\n",
    "\u00a0x\u00a0",
    "\u2003em\u2003space",
    "\u3000ideographic\u3000",
    "\x85next\x85line",
    "\x1cfile\x1dgroup\x1erecord\x1funit",
    "a\r\nb\rc\nd",
    "a\r\r\nb\n\n",
    "\u2028line\u2029para",
    "\u200bzero width\u200b",
    "\ufeffbom",
    "lone\ud800surrogate",
    "\udfff",
    "emb\x00edded nul",
    "astral \U0001f4e1 \U00010400",
    "caf\u00e9 e\u0301",
    "\u0661\u0662 \u0969 \uff11",
    "\x1c",
    "\x85",
    "\r",
    "\r\n",
    "\n\n",
    "trailing\n",
]

ALPHABET = (
    "ab Z09_-.\t\n\r\x0b\x0c\x1c\x1d\x1e\x1f\x85\xa0\u1680\u2000\u200a\u2028\u2029\u202f\u205f"
    "\u3000\u180e\u200b\ufeff\u00e9\u0301\u0661\u00b2\u2167\u4e2d\U0001f4e1\U00010400\ud800\udc00"
)


def random_texts(count=3000, seed=20240521):
    rng = random.Random(seed)
    texts = []
    for _ in range(count):
        length = rng.randint(0, 24)
        chars = [
            rng.choice(ALPHABET) if rng.random() < 0.8 else chr(rng.randint(0x80, 0x10FFFF))
            for _ in range(length)
        ]
        texts.append("".join(chars))
    return texts


RANDOM = random_texts()
ALL_CHARS = "".join(map(chr, range(0x110000)))


@pytest.mark.parametrize("text", AWKWARD)
def test_strip_split_splitlines_match_python_on_awkward_text(text):
    assert probe.strip(text) == text.strip()
    assert probe.split(text) == text.split()
    assert probe.splitlines(text) == text.splitlines()


def test_strip_split_splitlines_match_python_on_random_text():
    for text in RANDOM:
        assert probe.strip(text) == text.strip(), ascii(text)
        assert probe.split(text) == text.split(), ascii(text)
        assert probe.splitlines(text) == text.splitlines(), ascii(text)


@pytest.mark.parametrize(
    ("mask", "expected"),
    [
        pytest.param(probe.word_mask, lambda c: re.fullmatch(r"\w", c) is not None, id="word"),
        pytest.param(
            probe.decimal_mask, lambda c: re.fullmatch(r"\d", c) is not None, id="decimal"
        ),
        pytest.param(probe.space_mask, str.isspace, id="space"),
        pytest.param(
            probe.line_break_mask, lambda c: len(("a" + c + "b").splitlines()) == 2, id="line-break"
        ),
    ],
)
def test_character_classes_match_python_on_every_code_point(mask, expected):
    got = mask(ALL_CHARS)
    assert len(got) == len(ALL_CHARS)
    wrong = [hex(i) for i, c in enumerate(ALL_CHARS) if got[i] != expected(c)]
    assert wrong == [], f"differs from Python at {wrong[:20]}"


@pytest.mark.parametrize("count", [0, 1, 2, 5])
def test_for_each_line_stops_when_the_visitor_says_so(count):
    text = "one\r\ntwo\x85three\u2028four\n"
    expected = text.splitlines()[: max(count, 1)]  # the first line is always visited
    assert probe.first_lines(text, count) == expected


@pytest.mark.parametrize(
    ("raw", "code_points"),
    [
        (b"", []),
        (b"a\xc3\xa9", [0x61, 0xE9]),
        (b"\xed\xa0\x80", [0xD800]),  # a lone surrogate in its three-byte form
        (b"\xf0\x9f\x93\xa1", [0x1F4E1]),
        (b"\xff\xfe", [0xFF, 0xFE]),  # bytes that start no sequence
        (b"\xc3", [0xC3]),  # a sequence cut short at the end
        (b"\xe2\x82a", [0xE2, 0x82, 0x61]),  # a sequence broken in the middle
        (b"\x80a", [0x80, 0x61]),  # a stray continuation byte
    ],
)
def test_next_code_point_never_stalls_on_malformed_utf8(raw, code_points):
    assert probe.code_points(raw) == code_points


@pytest.mark.parametrize(
    "c", [0, 0x7F, 0x80, 0x7FF, 0x800, 0xD800, 0xDFFF, 0xFFFF, 0x10000, 0x10FFFF]
)
def test_append_code_point_writes_utf8_with_surrogates_passed(c):
    assert probe.encode(c) == chr(c).encode("utf-8", "surrogatepass")
    assert probe.code_points(probe.encode(c)) == [c]


@pytest.mark.parametrize("text", AWKWARD + RANDOM[:200])
def test_utf8_conversion_roundtrips_every_str(text):
    assert probe.roundtrip(text) == text


@pytest.mark.parametrize(
    ("text", "char", "expected"),
    [
        ("", ".", True),
        ("...", ".", True),
        ("..a", ".", False),
        ("a", "a", True),
        ("\u00e9", ".", False),
    ],
)
def test_consists_of_answers_as_a_set_test(text, char, expected):
    assert probe.consists_of(text, char) is expected
    assert (set(text) <= {char}) is expected


@pytest.mark.parametrize("text", AWKWARD + ["\udcff\u212a", "\U0001f600x"])
@pytest.mark.parametrize("width", [0, 1, 3, 22])
def test_ljust_pads_by_code_points(text, width):
    assert probe.ljust(text, width) == text.ljust(width)


# Needles of the forms the engine asks about: ASCII, lower case, no "k", not ending in "i".
NEEDLES = ["pasw", "password", "enable", "username:", "[confirm]", "sftp://", "archive download-sw"]


@pytest.mark.parametrize("needle", NEEDLES)
def test_contains_lowered_matches_python(needle):
    decorations = ["", "x", "\u0130", "\u212a", "\u00c9", "\udcff", " ", "\n"]
    for text in [
        needle,
        needle.upper(),
        needle.title(),
        needle[:-1],
        *(a + needle.swapcase() + b for a in decorations for b in decorations),
        *RANDOM[:200],
    ]:
        assert probe.contains_lowered(text, needle) is (needle in text.lower()), ascii(text)
