"""fuzz/fuzz_log_analysis.py: BootAudit's log readers and analyze_logs on mutated per-AP logs,
against the plain-Python analysis (tests/oracles/bootaudit_reference.py): same results, same
exceptions, same printed lines, same report bytes.

An input holds up to three logs separated by two NUL bytes; they are written into a run folder
of their own.
"""

import datetime as real_datetime
import os
import random
import shutil

import atheris
import BootAudit

from fuzz import driver

with atheris.instrument_imports():
    from tests.oracles import bootaudit_reference as reference

# Every reader and check that the module defines: each takes one log's path.
READERS = [
    name
    for name, value in vars(BootAudit).items()
    if callable(value)
    and getattr(value, "__module__", None) == "BootAudit"
    and name != "analyze_logs"
]
SEPARATOR = b"\0\0"


class FixedDatetime(real_datetime.datetime):
    """The report's time stamp, the same for both sides."""

    @classmethod
    def now(cls, tz=None):
        return cls(2025, 3, 5, 14, 7, 9)


BootAudit.datetime = FixedDatetime
reference.datetime = FixedDatetime
FOLDER = driver.scratch_folder() / "RUN1"


def reports() -> dict:
    """The reports in the run folder, removed once read."""
    found = {}
    for name in os.listdir(FOLDER):
        if name.startswith("Status_check_results_"):
            found[name] = (FOLDER / name).read_bytes()
            os.remove(FOLDER / name)
    return found


def check(data: bytes) -> None:
    shutil.rmtree(FOLDER, ignore_errors=True)
    FOLDER.mkdir(parents=True)
    for i, log in enumerate(data.split(SEPARATOR)[:3]):
        (FOLDER / f"D_AP-{i}.log").write_bytes(log)
    for name in sorted(os.listdir(FOLDER)):
        path = str(FOLDER / name)
        for reader in READERS:
            ours = driver.outcome(getattr(BootAudit, reader), path)
            theirs = driver.outcome(getattr(reference, reader), path)
            if ours != theirs:
                raise AssertionError(f"{reader}({name}): {ours!a} != {theirs!a}")
    ours = driver.outcome(BootAudit.analyze_logs, str(FOLDER)), reports()
    theirs = driver.outcome(reference.analyze_logs, str(FOLDER)), reports()
    if ours != theirs:
        raise AssertionError(f"analyze_logs:\n  BootAudit: {ours!a}\n  Python:    {theirs!a}")


SNIPPETS = [
    b"'",
    b":",
    b",",
    b".",
    b"0",
    b"9",
    b"G",
    b"k",
    b"M",
    b"-",
    b"\xd9\xa4",
    b"\xe2\x84\xaa",
    b"\xef\xbb\xbf",
    b"root",
    b"Ip='",
    b"ip='",
    b"GOT IP[",
    b"]",
    b"hostname='",
    b"<run ",
    b"Cisco AP Software, (ap1g6a), C9130",
    b"AP Running Image     : ",
    b"Backup Boot Image    : ",
    b"BOOT path-list:      part1",
    b"show image integrity",
    b"/dev/ubivol/part2        97.2M     68.4M     ",
    b"cnssdaemon.log",
    b"Good",
    b"Bad",
    b"17.12.4.213",
    b"17.9.",
    SEPARATOR,
    *driver.LINE_ENDS,
    *driver.AWKWARD,
]


def mutate(data: bytes, rng: random.Random) -> bytes:
    return driver.edit_lines(data, rng, SNIPPETS)


if __name__ == "__main__":
    driver.fuzz("log_analysis", check, mutate, max_len=16384)
