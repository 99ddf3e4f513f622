"""airtrace.lab.config_ini: writing confd/config.ini so that the engine talks to a lab.

Values are written plain ("key = value"); the engine's configuration store reads plain secrets
as they are. A config.ini that is already there is kept once as config.ini.before-lab.
"""

from __future__ import annotations

import shutil
from pathlib import Path

FILE_NAME = "config.ini"
BACKUP_NAME = "config.ini.before-lab"


def write_config_ini(values: dict[str, dict[str, str]], folder: Path) -> Path:
    """Write `values` (section -> key -> value) to folder/confd/config.ini; return its path."""
    confd = Path(folder) / "confd"
    confd.mkdir(parents=True, exist_ok=True)
    path = confd / FILE_NAME
    backup = confd / BACKUP_NAME
    if path.exists() and not backup.exists():
        shutil.copy2(path, backup)
    text = "".join(
        f"[{section}]\n" + "".join(f"{key} = {value}\n" for key, value in keys.items()) + "\n"
        for section, keys in values.items()
    )
    path.write_text(text, encoding="utf-8")
    return path
