"""airtrace.cli.services.config_schema: the settings the system knows, and the checks of their
values.

The sections and keys are the engine's own (engine_facts.STORE_SETTINGS): those its
configuration store writes when it turns a legacy flat file into INI form (every key the legacy
format can hold, the old name of the controller address already migrated), plus `ftp_proto`,
which the store never writes and the image download reads with the default "TFTP". Where a
file's settings land is asked of the engine too (`engine_placement`), so the legacy names and the
renamed key stay the engine's.
"""

from __future__ import annotations

import configparser
import difflib
import re
import tempfile
from pathlib import Path
from types import ModuleType
from typing import Any

from airtrace.errors import UserError

from .engine_facts import STORE_SETTINGS, is_secret

# The one setting the store never writes: (section, key) -> the value read when it is missing.
READ_WITH_DEFAULT = {("FTP", "ftp_proto"): "TFTP"}
FTP_PROTOCOLS = ("TFTP", "SFTP")  # the image download compares with "SFTP" exactly
# C0 and C1 control characters (NEL, U+0085, is a line break too).
CONTROL = re.compile(r"[\x00-\x1f\x7f-\x9f]")
HOST_NAME = re.compile(
    r"^(?=.{1,253}$)[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"
)
# Values that the image download writes into an AP command, where a blank would split them.
IN_AP_COMMANDS = {("FTP", "ftp_addr"), ("FTP", "ftp_path"), ("FTP", "ftp_user")}


def load_copy(module: ModuleType, data: bytes) -> Any:
    """The engine's store read from a copy of a file's bytes, in a scratch folder."""
    with tempfile.TemporaryDirectory() as scratch:
        path = Path(scratch) / "config.ini"
        path.write_bytes(data)
        return module.IniStore(str(path))


def _known_settings() -> dict[str, tuple[str, ...]]:
    known = dict(STORE_SETTINGS)
    for section, key in READ_WITH_DEFAULT:
        if key not in known.get(section, ()):
            known[section] = (*known.get(section, ()), key)
    return known


# Section -> its keys, in the order the engine's store writes them, and the defaulted one last.
KNOWN_SETTINGS = _known_settings()


def engine_placement(
    module: ModuleType, names: list[Any], legacy: bool
) -> dict[Any, tuple[str, str] | None]:
    """Where the engine's store puts each setting of a file: name -> (section, key), or None.

    `names` are the keys of a legacy flat file, or the (section, key) pairs of an INI file.
    Each is given a distinct marker value in a file of the same kind, which the store reads;
    a setting whose marker the store drops is one the engine does not know.
    """
    markers = {f"airtrace-probe-{n}": name for n, name in enumerate(names)}
    if legacy:
        text = "".join(f"{name}: {marker}\n" for marker, name in markers.items())
    else:
        sections: dict[str, str] = {}
        for marker, (section, key) in markers.items():
            sections[section] = sections.get(section, "") + f"{key} = {marker}\n"
        text = "".join(f"[{section}]\n{lines}" for section, lines in sections.items())
    store = load_copy(module, text.encode("utf-8"))
    placed = dict.fromkeys(names)
    for section in store.cfg.sections():
        for key, value in store.cfg[section].items():
            if value in markers:
                placed[markers[value]] = (section, key)
    return placed


def check_name(known: dict[str, tuple[str, ...]], section: str, key: str) -> tuple[str, str]:
    """(section, key in lower case) when the engine knows them; UserError otherwise."""
    if section not in known:
        hint = _near(section, list(known), fold=True)
        raise UserError(f"unknown section {section!r}{hint}; known: {', '.join(known)}")
    folded = key.lower()
    if folded not in known[section]:
        elsewhere = [s for s, keys in known.items() if folded in keys]
        if elsewhere:
            raise UserError(f"{folded} belongs to section {elsewhere[0]}, not {section}")
        hint = _near(folded, list(known[section]))
        raise UserError(
            f"unknown key {key!r} in {section}{hint}; known: {', '.join(known[section])}"
        )
    return section, folded


def _near(word: str, choices: list[str], fold: bool = False) -> str:
    if fold:
        same = [c for c in choices if c.lower() == word.lower()]
        if same:
            return f" (did you mean {same[0]}?)"
    close = difflib.get_close_matches(word, choices, n=1, cutoff=0.6)
    return f" (did you mean {close[0]}?)" if close else ""


def value_problem(module: ModuleType, section: str, key: str, value: str) -> str | None:
    """Why `value` cannot be stored under section/key, or None when it can."""
    if not _has_utf8_form(value):  # bytes of the command line that were not UTF-8
        return "bytes that are not UTF-8 text are not allowed"
    if CONTROL.search(value):
        return "control characters (such as a line break) are not allowed"
    if is_secret(key):
        return _secret_problem(module, value)
    # The store's reader strips what str.strip() strips; only secrets, stored scrambled, keep it.
    if value != value.strip():
        return (
            f"{value!r} begins or ends with white space, which would be dropped when the value "
            "is read back"
        )
    if (section, key) in IN_AP_COMMANDS and any(ch.isspace() for ch in value):
        return "blanks are not allowed: the value goes into an AP command"
    if (section, key) == ("WLC", "wlc_ip") and not module._is_ipv4(value):
        return f"{value!r} is not an IPv4 address"
    if (
        (section, key) == ("FTP", "ftp_addr")
        and value
        and not (module._is_ipv4(value) or HOST_NAME.match(value))
    ):
        return f"{value!r} is neither an IPv4 address nor a host name"
    if (section, key) == ("FTP", "scp_port") and not _is_port(value):
        return f"{value!r} is not a port number (1 to 65535)"
    if (section, key) == ("FTP", "ftp_proto") and value not in FTP_PROTOCOLS:
        hint = _near(value, list(FTP_PROTOCOLS), fold=True)
        return f"{value!r} is not one of {', '.join(FTP_PROTOCOLS)}{hint}"
    return None


def _secret_problem(module: ModuleType, value: str) -> str | None:
    if not value:
        return "a secret cannot be empty"
    # The store keeps such a value as if it were already scrambled, so it would be read back
    # as other text (or, for the marker alone, as an empty password).
    if value.startswith(module.ENC_PREFIX):
        return f"a secret cannot begin with {module.ENC_PREFIX}, the mark of a scrambled value"
    return None


def _has_utf8_form(value: str) -> bool:
    try:
        value.encode("utf-8")
    except UnicodeEncodeError:
        return False
    return True


def _is_port(value: str) -> bool:
    return value.isascii() and value.isdigit() and 1 <= int(value) <= 65535


def read_ini_names(text: str) -> list[tuple[str, str]]:
    """The (section, key) pairs an INI text holds, in its order ("[DEFAULT]" is a section)."""
    parser = configparser.ConfigParser(interpolation=None, default_section="\0")
    parser.read_string(text)
    return [(section, key) for section in parser.sections() for key in parser[section]]


def is_legacy(text: str) -> bool:
    """True for a flat "key: value" file: one that an INI reader rejects for want of a header."""
    try:
        configparser.ConfigParser(interpolation=None).read_string(text)
    except configparser.MissingSectionHeaderError:
        return True
    except configparser.Error:
        return False
    return False


def legacy_names(text: str) -> list[str]:
    """The keys of a legacy flat file, first appearance first (its reading rules)."""
    names: list[str] = []
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        separator = ":" if ":" in line else "=" if "=" in line else None
        if separator is None:
            continue
        name = line.split(separator, 1)[0].strip()
        if name not in names:
            names.append(name)
    return names
