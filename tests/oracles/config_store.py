"""tests.oracles.config_store: what IniStore makes of a config.ini, written with the runtime's
own configparser (which the store keeps its settings in): the file read as UTF-8 behind an
optional byte-order mark, a file without a section header taken for the legacy flat form and
converted, the default sections, and the old controller address key renamed."""

import configparser
import io

from tests.oracles import secrets

LEGACY_SECTIONS = (
    ("WLC", ("WlcIpaddr", "wlc_user", "wlc_pasw")),
    ("AP", ("ap_user", "ap_pasw", "ap_enable")),
    ("FTP", ("ftp_addr", "ftp_path", "ftp_user", "ftp_pasw", "scp_port")),
)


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


def expected_store(data: bytes, source: str) -> configparser.ConfigParser:
    """The settings of a store opened on a file of `data` at the path `source` (errors name it)."""
    cfg = new_parser()
    try:
        cfg.read_file(lines_of(data), source=source)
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
    """Every section with its entries, DEFAULT first, values as stored."""
    return [("DEFAULT", list(cfg.defaults().items()))] + [
        (section, list(cfg.items(section, raw=True))) for section in cfg.sections()
    ]


def is_secret(key: str) -> bool:
    """The keys whose values the store scrambles."""
    return any(marker in key.lower() for marker in ("pasw", "password", "enable"))


def stored_form(key: str, value: str, xor_key: bytes) -> str:
    """What the store keeps for `value` set under `key`: a secret is scrambled unless it already
    has the stored form."""
    if not is_secret(key) or value.startswith(secrets.MARKER):
        return value
    return secrets.encrypt_value(value, xor_key)


def read_value(key: str, raw: str, xor_key: bytes) -> str:
    """What the store's get() gives for the stored `raw` value of `key`."""
    return secrets.decrypt_value(raw, xor_key) if is_secret(key) else raw
