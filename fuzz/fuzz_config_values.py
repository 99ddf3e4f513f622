"""fuzz/fuzz_config_values.py: the host's reading of settings: the values `config set` and
`config import` take, and a config.ini that the store refuses.

A value (the input as text, bytes that are not UTF-8 as lone surrogates, as the command line
hands them over) is checked for every setting: it must be refused exactly when the oracle
(tests/oracles/config_values.py) refuses it, with a reason of one line; a value that is taken
must come back unchanged from a second store opened on the saved file. The same bytes as a whole
config.ini must either open or be refused in one line that names the file and a line it has.
"""

import os
import random

import atheris

from fuzz import driver

with atheris.instrument_imports():
    from airtrace.cli.services.config_file import LINE_BREAK, named_config_errors
    from airtrace.cli.services.config_schema import value_problem
    from airtrace.errors import UserError
    from tests.oracles.config_values import refused

SweepCore = driver.engine()
FOLDER = driver.scratch_folder()
STORED = str(FOLDER / "stored.ini")
READ = FOLDER / "config.ini"

SETTINGS = [
    ("WLC", "wlc_ip"),
    ("WLC", "wlc_user"),
    ("WLC", "wlc_pasw"),
    ("AP", "ap_enable"),
    ("FTP", "ftp_addr"),
    ("FTP", "ftp_path"),
    ("FTP", "scp_port"),
    ("FTP", "ftp_proto"),
]


def check(data: bytes) -> None:
    value = driver.text_of(data)
    for section, key in SETTINGS:
        check_value(section, key, value)
    check_file(data)


def check_value(section: str, key: str, value: str) -> None:
    problem = value_problem(SweepCore, section, key, value)
    where = f"{section} {key} = {value!a}"
    if (problem is not None) != refused(section, key, value):
        raise AssertionError(f"{where}: refused {problem is not None}, oracle says otherwise")
    if problem is not None:
        if len(problem.splitlines()) != 1:
            raise AssertionError(f"{where}: the reason is not one line: {problem!a}")
        return
    if os.path.exists(STORED):
        os.remove(STORED)
    store = SweepCore.IniStore(STORED)
    store.set(section, key, value)
    store.save()
    back = SweepCore.IniStore(STORED).get(section, key)
    if back != value:
        raise AssertionError(f"{where}: taken, but read back as {back!a}")


def check_file(data: bytes) -> None:
    READ.write_bytes(data)
    try:
        with named_config_errors(READ):
            SweepCore.IniStore(str(READ))
    except UserError as refusal:
        said = str(refusal)
        lines = len(LINE_BREAK.findall(data)) + 1
        named = said.startswith(f"{READ} line ") or said.startswith(f"{READ}: ")
        number = said.removeprefix(f"{READ} line ").split(":", 1)[0]
        if (
            len(said.splitlines()) != 1
            or not named
            or (number.isdigit() and not 1 <= int(number) <= lines)
        ):
            raise AssertionError(f"refusal of a file of {lines} line(s): {said!a}") from None


SNIPPETS = [
    b" ",
    b"ENC::",
    b"ENC::KjoCJ1pGQQ==",
    b"10.0.0.5",
    b"256.1.1.1",
    b"files.example.net",
    b"-bad-.host",
    b"65535",
    b"65536",
    b"0",
    b"TFTP",
    b"SFTP",
    b"[WLC]\n",
    b"[WLC]\nwlc_user = ",
    b"wlc_user = a\n",
    b" = ",
    b"\n  continued",
    b"%",
    b"#",
    b";",
    b"\xef\xbb\xbf",
    b"\xc2\x85",
    b"\xe2\x80\xa8",
    b"\xed\xa0\x80",
    *driver.LINE_ENDS,
    *driver.AWKWARD,
]


def mutate(data: bytes, rng: random.Random) -> bytes:
    return driver.edit_lines(data, rng, SNIPPETS)


if __name__ == "__main__":
    driver.fuzz("config_values", check, mutate, max_len=512)
