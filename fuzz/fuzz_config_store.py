"""fuzz/fuzz_config_store.py: IniStore on arbitrary config.ini bytes: constructor, get, set, save
and a second store on the saved file.

The oracle is the runtime's own configparser, which the store keeps its settings in, with the
store's rules written out here in plain Python: the file read as UTF-8 behind an optional
byte-order mark, a file without a section header taken for the legacy flat form and converted,
the default sections, and the old controller address key renamed. A file that the store refuses
must be left as it was.
"""

import configparser
import io
import os
import random
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from fuzz import driver  # noqa: E402

LEGACY_SECTIONS = (
    ("WLC", ("WlcIpaddr", "wlc_user", "wlc_pasw")),
    ("AP", ("ap_user", "ap_pasw", "ap_enable")),
    ("FTP", ("ftp_addr", "ftp_path", "ftp_user", "ftp_pasw", "scp_port")),
)

SweepCore = driver.engine()
FOLDER = driver.scratch_folder()
PATH = str(FOLDER / "config.ini")
BACKUP = PATH + ".legacy.bak"


def new_parser() -> configparser.ConfigParser:
    return configparser.ConfigParser(interpolation=None)


def lines_of(data: bytes, errors: str = "strict") -> io.TextIOWrapper:
    """The file's lines as a text-mode open() gives them."""
    return io.TextIOWrapper(io.BytesIO(data), encoding="utf-8-sig", errors=errors)


def legacy_settings(data: bytes) -> configparser.ConfigParser:
    settings = {}
    for line in lines_of(data, errors="ignore"):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        cut = ":" if ":" in line else "=" if "=" in line else None
        if cut is not None:
            key, _, value = line.partition(cut)
            settings[key.strip()] = value.strip()
    cfg = new_parser()
    for section, keys in LEGACY_SECTIONS:
        cfg[section] = {k: settings.get(k, "22" if k == "scp_port" else "") for k in keys}
    return cfg


def expected_store(data: bytes) -> configparser.ConfigParser:
    cfg = new_parser()
    try:
        cfg.read_file(lines_of(data), source=PATH)
    except configparser.MissingSectionHeaderError:
        cfg = legacy_settings(data)
    for section in ("WLC", "AP", "FTP"):
        if not cfg.has_section(section):
            cfg.add_section(section)
    if not cfg.has_option("FTP", "scp_port"):
        cfg.set("FTP", "scp_port", "22")
    if cfg.has_option("WLC", "wlcipaddr"):
        cfg.set("WLC", "wlc_ip", cfg.get("WLC", "wlcipaddr"))
        cfg.remove_option("WLC", "wlcipaddr")
    return cfg


def written(cfg: configparser.ConfigParser) -> bytes:
    """The file that configparser writes of `cfg`."""
    text = io.StringIO()
    cfg.write(text)
    return text.getvalue().encode()


def contents(cfg) -> list:
    return [("DEFAULT", list(cfg.defaults().items()))] + [
        (section, list(cfg.items(section, raw=True))) for section in cfg.sections()
    ]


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

    expected = plain(lambda: expected_store(data))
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
    same(store_contents(PATH), plain(lambda: expected_store(saved)), "saved and opened again")


def store_keys(cfg) -> list:
    return [(s, k) for s in cfg.sections() for k in cfg.options(s)]


def is_secret(key: str) -> bool:
    return any(marker in key.lower() for marker in ("pasw", "password", "enable"))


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
