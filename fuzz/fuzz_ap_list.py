"""fuzz/fuzz_ap_list.py: the host's reading of an AP list file (--from-list).

Any bytes as an ap_ip_list.txt: the reader either gives the APs the oracle
(tests/oracles/host_lists.py) gives (each address once, the first line of it kept), or refuses
the file in one line that names it (and the line); no other error escapes.
"""

import random

import atheris

from fuzz import driver

with atheris.instrument_imports():
    from airtrace.cli.services.ap_sources import read_ap_list, usable
    from airtrace.errors import UserError
    from tests.oracles.host_lists import ap_list_accepted

FOLDER = driver.scratch_folder()
PATH = FOLDER / "ap_ip_list.txt"


def check(data: bytes) -> None:
    PATH.write_bytes(data)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        expected = None
    else:
        expected = ap_list_accepted(text)
    try:
        listed = usable(read_ap_list(PATH), str(PATH))
    except UserError as refusal:
        said = str(refusal)
        if expected is not None:
            raise AssertionError(f"refused a file the oracle takes: {said!a}") from None
        if str(PATH) not in said or len(said.splitlines()) != 1:
            raise AssertionError(f"the refusal is not one line naming the file: {said!a}") from None
        return
    if expected is None:
        raise AssertionError("took a file the oracle refuses")
    got = [(ap.ip, ap.model, ap.site_tag) for ap in listed]
    if got != expected:
        raise AssertionError(f"APs differ: {got!a} != {expected!a}")


SNIPPETS = [
    b"10.0.0.5 C9130AXI-B HQ-FLOOR1\n",
    b"127.2.0.1 C9120AXI-E\n",
    b"0.0.0.0",
    b"255.255.255.255",
    b"224.0.0.1",
    b"010.0.0.1",
    b"1.2.3",
    b"inf",
    b" ",
    b"\t",
    b"\x1b[2J",
    b"\x00",
    b"\xc2\x85",
    *driver.LINE_ENDS,
    *driver.AWKWARD,
]


def mutate(data: bytes, rng: random.Random) -> bytes:
    return driver.edit_lines(data, rng, SNIPPETS)


if __name__ == "__main__":
    driver.fuzz("ap_list", check, mutate, max_len=1024)
