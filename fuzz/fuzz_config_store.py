"""fuzz/fuzz_config_store.py: IniStore on arbitrary config.ini bytes: constructor, get, set, save
and a second store on the saved file.

The oracle is the store's rules written with the runtime's own configparser
(tests/oracles/config_store.py). A file that the store refuses must be left as it was.
"""

import os
import random
from pathlib import Path

import atheris

from fuzz import driver

with atheris.instrument_imports():
    from tests.oracles.config_store import contents, expected_store, is_secret, written

SweepCore = driver.engine()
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

    store = SweepCore.IniStore(PATH)
    for section, key in store_keys(store.cfg):
        raw = store.cfg.get(section, key, raw=True)
        wanted = SweepCore.decrypt_value(raw) if is_secret(key) else raw
        same(store.get(section, key), wanted, f"get({section!a}, {key!a})")

    value = "".join(c for c in data.decode("utf-8", "ignore")[:40] if not c.isspace())
    for section, key in (("AP", "ap_pasw"), ("WLC", "WLC_IP"), ("Host", "Proxy_Password")):
        store.set(section, key, value)
        # A secret that already has the stored form is kept as it is, so get() unscrambles it.
        kept = is_secret(key) and value.startswith("ENC::")
        wanted = SweepCore.decrypt_value(value) if kept else value
        same(store.get(section, key), wanted, f"set then get({section!a}, {key!a})")
    store.save()
    saved = Path(PATH).read_bytes()
    same(saved, written(store.cfg), "saved file")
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
