"""airtrace.workspace.profiles: the controller profiles of a working folder.

A working folder serves one controller through its own confd/ and data/ (the default controller)
and any number of others through profiles: a profile NAME is the folder controllers/NAME/, which
holds the same confd/ (config.ini, known_hosts, the AP lists) and data/ (its run folders) as the
working folder itself does. The name becomes a path, so only plain names are taken: letters,
digits, ".", "_" and "-", not beginning with "." or "-".
"""

from __future__ import annotations

import re
from pathlib import Path

from ..errors import UsageError

CONTROLLER_ENV = "AIRTRACE_CONTROLLER"
PROFILES_FOLDER = "controllers"
DEFAULT = "default"  # the working folder's own configuration, as a fleet names it
CONFIG_FILE = ("confd", "config.ini")

_NAME = re.compile(r"[A-Za-z0-9_][A-Za-z0-9._-]*")


def check_name(name: str) -> str:
    """`name` when it may name a profile; UsageError otherwise."""
    if not _NAME.fullmatch(name) or name == DEFAULT:
        raise UsageError(
            f"{name!r} is not a controller profile name: letters, digits, '.', '_' and '-' "
            f"(not beginning with '.' or '-'; {DEFAULT!r} is the working folder's "
            "own configuration)"
        )
    return name


def profile_folder(workdir: Path, name: str) -> Path:
    """The engine's base folder for controller `name` ("" or DEFAULT: the working folder)."""
    if name in ("", DEFAULT):
        return workdir
    return workdir / PROFILES_FOLDER / check_name(name)


def profile_names(workdir: Path) -> list[str]:
    """The profiles of the working folder, in name order (the default controller not among
    them): the folders under controllers/ whose name is a profile's."""
    folder = workdir / PROFILES_FOLDER
    if not folder.is_dir():
        return []
    return sorted(
        entry.name
        for entry in folder.iterdir()
        if _NAME.fullmatch(entry.name) and entry.name != DEFAULT and entry.is_dir()
    )


def default_configured(workdir: Path) -> bool:
    """Whether the working folder's own controller is configured (its config.ini exists)."""
    return workdir.joinpath(*CONFIG_FILE).is_file()


def profile_name(engine_folder: Path) -> str:
    """The profile whose folder is the engine's base folder `engine_folder`; "" for a working
    folder's own."""
    parent, name = engine_folder.parent, engine_folder.name
    if parent.name == PROFILES_FOLDER and _NAME.fullmatch(name) and name != DEFAULT:
        return name
    return ""


def profile_of(workdir: Path, path: str | Path) -> str:
    """The profile whose folder holds `path` (relative to the working folder, or absolute), ""
    for a path of the working folder's own controller or outside it."""
    relative = Path(path)
    if relative.is_absolute():
        try:
            relative = relative.resolve().relative_to(workdir.resolve())
        except ValueError:
            return ""
    parts = relative.parts
    if len(parts) > 2 and parts[0] == PROFILES_FOLDER and _NAME.fullmatch(parts[1]):
        return "" if parts[1] == DEFAULT else parts[1]
    return ""
