"""The line reader and the readers of an AP's name, address and model signature."""

import errno
import random

import pytest

AWKWARD_BYTES = [
    b"",
    b"one line without end",
    b"a\nb\n",
    b"a\r\nb\rc\n\r\n\r",
    b"\xef\xbb\xbf<run hostname='AP'>\n",
    b"\r\xff\nafter a dropped byte between CR and LF",
    b"bad \xff\xfe bytes \xc3 cut \xe2\x82 \xf0\x9f\x98 end\n",
    b"overlong \xc0\xaf surrogate \xed\xa0\x80 too big \xf4\x90\x80\x80 fine \xf0\x9f\x98\x80\n",
    "other breaks \x0b \x0c \x1c \x85 \u2028 stay inside a line\n".encode(),
    b"tail cut \xe2\x82",
    b"\x00nul\x00\n",
]


def python_lines(path):
    with open(path, encoding="utf-8", errors="ignore") as f:
        return f.readlines()


@pytest.mark.parametrize("data", AWKWARD_BYTES)
def test_read_lines_matches_text_mode_reading(ba, write_log, data):
    path = write_log(data)
    assert ba._read_lines(path) == python_lines(path)


def test_read_lines_matches_text_mode_reading_on_random_bytes(ba, write_log):
    rng = random.Random(7)
    alphabet = b"ab \r\n\t:'\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xff\xed\xa0\x80\xc0"
    for i in range(300):
        data = bytes(rng.choice(alphabet) for _ in range(rng.randrange(200)))
        path = write_log(data, name=f"r{i}.log")
        assert ba._read_lines(path) == python_lines(path), data


def test_read_lines_of_a_large_file_keeps_every_line(ba, write_log):
    data = b"".join(b"line %d \xe2\x82\xac\r\n" % i for i in range(50_000))
    path = write_log(data)
    assert ba._read_lines(path) == python_lines(path)


@pytest.mark.parametrize(
    "make, error, code",
    [
        (lambda tmp: str(tmp / "missing.log"), FileNotFoundError, errno.ENOENT),
        (lambda tmp: str(tmp), IsADirectoryError, errno.EISDIR),
    ],
    ids=["missing", "folder"],
)
def test_read_lines_raises_the_error_of_open(ba, tmp_path, make, error, code):
    path = make(tmp_path)
    with pytest.raises(error) as raised:
        ba._read_lines(path)
    with pytest.raises(error) as expected:
        open(path, encoding="utf-8", errors="ignore")
    assert (raised.value.errno, raised.value.filename) == (code, path)
    assert str(raised.value) == str(expected.value)


def test_read_lines_refuses_an_embedded_nul_like_open(ba):
    with pytest.raises(ValueError, match="embedded null byte"):
        ba._read_lines("a\0b.log")


HEADER = "<run timestamp='2025-01-01T10:00:00' hostname='AP-01' Ip='10.0.0.5'>\n"

HOSTNAME_CASES = [
    (HEADER, "AP-01"),
    (" " + HEADER, None),
    ("\ufeff" + HEADER, None),
    ("<run hostname='' Ip='1'>\n<run hostname='AP-2'>\n", "AP-2"),
    ("<run hostname='' hostname='AP-3'>\n", "AP-3"),
    ("<run hostname='open\n", None),
    ("<run host='x'>\n<cmd hostname='no'>\n", None),
    ("<RUN hostname='caps'>\n", None),
    ("<run hostname=x>\n<run device='d' hostname='later'>\n", "later"),
    ("text\r\n<run hostname='after CR LF'>\r\n", "after CR LF"),
    ("<run hostname='ünï \xa0'>\n", "ünï \xa0"),
    ("", None),
]


@pytest.mark.parametrize("text, expected", HOSTNAME_CASES)
def test_ap_hostname_from_run_header(ba, write_log, text, expected):
    assert ba.ap_hostname_from_run_header(write_log(text)) == expected


IP_CASES = [
    (HEADER, "10.0.0.5"),
    (" \ufeff" + HEADER, "10.0.0.5"),
    ("lease GOT IP[192.168.1.20] done\n", "192.168.1.20"),
    ("GOT IP[] empty\n", ""),
    ("GOT IP[open\n]GOT IP[1.2.3.4]\n", "1.2.3.4"),
    ("GOT IP[a]b] GOT IP[c]\n", "a"),
    ("zip='12345' then Ip='10.0.0.1'\n", "12345"),
    ("ip='' Ip='later'\n", "later"),
    ("Ip='spans\nlines' GOT IP[x]\n", "spans\nlines"),
    ("Ip='never closed GOT IP[9.9.9.9]\n", "9.9.9.9"),
    ("p='no letter before' nothing\n", ""),
    ("nothing here\n", ""),
]


@pytest.mark.parametrize("text, expected", IP_CASES)
def test_ap_ip_from_run_header(ba, write_log, text, expected):
    assert ba.ap_ip_from_run_header(write_log(text)) == expected


def test_ap_ip_from_run_header_answers_empty_text_for_unreadable_files(ba, tmp_path):
    assert ba.ap_ip_from_run_header(str(tmp_path / "missing.log")) == ""
    assert ba.ap_ip_from_run_header(str(tmp_path)) == ""
    assert ba.ap_ip_from_run_header("nul\0byte") == ""
    with pytest.raises(FileNotFoundError):
        ba.ap_hostname_from_run_header(str(tmp_path / "missing.log"))


MODEL_CASES = [
    ("Cisco AP Software, (ap1g6a), C9130AX, RELEASE SOFTWARE\n", ("(ap1g6a)", True)),
    ("Cisco AP Software, (ap1g6), x\n", ("(ap1g6)", True)),
    ("Cisco AP Software,(ap1g6b)\n", ("(ap1g6b)", True)),
    ("Cisco AP Software, (ap1g8), C9130AX\n", ("(ap1g8)", False)),
    ("Cisco AP Software, (AP1G6A), C9130AX\n", ("(AP1G6A)", False)),
    ("Cisco AP Software, , x\n", ("", False)),
    ("Cisco AP Software\nCisco AP Software, (ap1g6a), x\n", (None, None)),
    ("cisco ap software, (ap1g6a)\n", (None, None)),
    ("x, y\n", (None, None)),
    ("Cisco AP Software, \u2003(ap1g6a)\x1f, x\n", ("(ap1g6a)", True)),
    ("Cisco AP Soft\xadware, (ap1g6a)\n", (None, None)),
]


@pytest.mark.parametrize("text, expected", MODEL_CASES)
def test_ap_model_from_log(ba, write_log, text, expected):
    assert ba.ap_model_from_log(write_log(text)) == expected


def test_model_banner_survives_a_dropped_byte(ba, write_log):
    path = write_log(b"Cisco AP Soft\xffware, (ap1g6a), x\r\n")
    assert ba.ap_model_from_log(path) == ("(ap1g6a)", True)
