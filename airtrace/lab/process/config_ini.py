"""airtrace.lab.process.config_ini: writing confd/config.ini so that the engine talks to a lab.

Values are written plain ("key = value"); the engine's configuration store reads plain secrets
as they are. The lab never overwrites a configuration it did not write: beside each config.ini
it writes, it keeps the file's fingerprint in config.ini.lab, and it writes again only over a
config.ini that still has that fingerprint. A user's own configuration, or a lab configuration
changed since, is refused.
"""

from __future__ import annotations

import hashlib
import os
from pathlib import Path

from airtrace.workspace.atomic_files import replace_private

FILE_NAME = "config.ini"
MARK_NAME = "config.ini.lab"


class ForeignConfig(Exception):
    """The folder holds a configuration that the lab did not write."""


def _fingerprint(data: bytes) -> str:
    return hashlib.sha256(data).hexdigest()


def written_by_lab(confd: Path) -> bool:
    """True when confd/config.ini is absent or exactly as the lab wrote it."""
    path = Path(confd) / FILE_NAME
    if not path.exists():
        return True
    try:
        mark = (Path(confd) / MARK_NAME).read_text(encoding="ascii").strip()
        return mark == _fingerprint(path.read_bytes())
    except (OSError, UnicodeDecodeError):
        return False


def check_folder(folder: Path) -> None:
    """Raise ForeignConfig unless the lab may write folder/confd/config.ini."""
    confd = Path(folder) / "confd"
    if not written_by_lab(confd):
        raise ForeignConfig(
            f"{confd / FILE_NAME} holds a configuration that the lab did not write (or that was "
            "changed since); the lab works only in a folder of its own"
        )


def write_config_ini(values: dict[str, dict[str, str]], folder: Path) -> Path:
    """Write `values` (section -> key -> value) to folder/confd/config.ini; return its path.

    Raises ForeignConfig, and changes nothing, when that file holds a configuration that the
    lab did not write.
    """
    check_folder(folder)
    confd = Path(folder) / "confd"
    confd.mkdir(parents=True, exist_ok=True)
    text = "".join(
        f"[{section}]\n" + "".join(f"{key} = {value}\n" for key, value in keys.items()) + "\n"
        for section, keys in values.items()
    )
    data = text.replace("\n", os.linesep).encode("utf-8")
    path = confd / FILE_NAME
    replace_private(path, data)
    replace_private(confd / MARK_NAME, _fingerprint(data).encode("ascii") + b"\n")
    return path
