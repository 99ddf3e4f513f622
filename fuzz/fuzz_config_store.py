"""fuzz/fuzz_config_store.py: IniStore on arbitrary config.ini bytes: constructor, get, set, save
and a second store on the saved file.

The oracle is the store's rules written with the runtime's own configparser and the scrambling
in plain Python (tests/oracles/config_store.py, tests/oracles/secrets.py): every value read and
every value written to the file is the oracle's, never the module's own answer, so a store that
kept secrets in the clear, or read them back wrong, differs. A file that the store refuses must be
left as it was.
"""

import os
import random
from pathlib import Path

import atheris

from fuzz import driver

with atheris.instrument_imports():
    from tests.oracles import secrets
    from tests.oracles.config_store import (
        contents,
        expected_store,
        is_secret,
        lines_of,
        new_parser,
        read_value,
        stored_form,
        written,
    )

SweepCore = driver.engine()
# The key is the build's; the scrambling with it is the oracle's.
KEY = SweepCore._XOR_KEY.encode()
FOLDER = driver.scratch_folder()
PATH = str(FOLDER / "config.ini")
BACKUP = PATH + ".legacy.bak"


def store_contents(path: str) -> tuple:
    """The settings of a store opened on `path`, or the error that refused it."""
    return driver.outcome(lambda: contents(SweepCore.IniStore(path).cfg))


def plain(cfg_or_error) -> tuple:
    return driver.outcome(lambda: contents(cfg_or_error()))


def same(ours, theirs, what: str) -> None:
    if ours != theirs:
        raise AssertionError(f"{what}:\n  store:  {ours!a}\n  oracle: {theirs!a}")


def check(data: bytes) -> None:
    for leftover in (PATH, BACKUP):
        if os.path.exists(leftover):
            os.remove(leftover)
    with open(PATH, "wb") as f:
        f.write(data)

    expected = plain(lambda: expected_store(data, PATH))
    same(store_contents(PATH), expected, "constructor")
    if isinstance(expected[0][0], type):  # refused: the file stays as it was
        same(Path(PATH).read_bytes(), data, "refused file")
        return
    if os.path.exists(BACKUP):
        same(Path(BACKUP).read_bytes(), data, "legacy backup")

    # The store below opens the file as the first one left it (converted, completed, saved).
    oracle = expected_store(Path(PATH).read_bytes(), PATH)
    store = SweepCore.IniStore(PATH)
    for section, key in store_keys(oracle):
        wanted = read_value(key, oracle.get(section, key, raw=True), KEY)
        same(store.get(section, key), wanted, f"get({section!a}, {key!a})")

    value = "".join(c for c in data.decode("utf-8", "ignore")[:40] if not c.isspace())
    settings = (("AP", "ap_pasw"), ("WLC", "WLC_IP"), ("Host", "Proxy_Password"))
    for section, key in settings:
        store.set(section, key, value)
        if section not in oracle:
            oracle.add_section(section)
        oracle.set(section, key, stored_form(key, value, KEY))
        # A secret that already has the stored form is kept as it is, so get() unscrambles it.
        kept = is_secret(key) and value.startswith(secrets.MARKER)
        wanted = secrets.decrypt_value(value, KEY) if kept else value
        same(store.get(section, key), wanted, f"set then get({section!a}, {key!a})")
    store.save()
    saved = Path(PATH).read_bytes()
    in_file = new_parser()
    in_file.read_file(lines_of(saved))
    for section, key in settings:
        stored = in_file.get(section, key, raw=True)
        same(stored, oracle.get(section, key, raw=True), f"{section}/{key} in the saved file")
    same(saved, written(oracle), "saved file")
    same(store_contents(PATH), plain(lambda: expected_store(saved, PATH)), "saved and opened again")


def store_keys(cfg) -> list:
    return [(s, k) for s in cfg.sections() for k in cfg.options(s)]


SNIPPETS = [
    b"[WLC]",
    b"[AP]",
    b"[FTP]",
    b"[DEFAULT]",
    b"[wlc]",
    b"[",
    b"]",
    b"wlcipaddr = 10.0.0.5",
    b"WlcIpaddr: 10.0.0.5",
    b"ap_pasw = ENC::KjoCJ1pGQQ==",
    b"scp_port = 22",
    b"=",
    b":",
    b"#",
    b";",
    b"%(x)s",
    b"\n  continued",
    b"\xef\xbb\xbf",
    *driver.LINE_ENDS,
    *driver.AWKWARD,
]


def mutate(data: bytes, rng: random.Random) -> bytes:
    return driver.edit_lines(data, rng, SNIPPETS)


if __name__ == "__main__":
    driver.fuzz("config_store", check, mutate, max_len=4096)
