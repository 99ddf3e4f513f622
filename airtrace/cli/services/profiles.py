"""airtrace.cli.services.profiles: the controllers a working folder serves, as `airtrace
controllers` lists them: each one's name, the controller's address and login user (never a
password) from its config.ini, and its runs from the history.

Read without the engine (building it would make a run folder): config.ini is an INI file, and
only the two plain settings are taken from it.
"""

from __future__ import annotations

import configparser
import os
from dataclasses import dataclass
from pathlib import Path

from airtrace.workspace.profiles import (
    CONFIG_FILE,
    DEFAULT,
    default_configured,
    profile_folder,
    profile_names,
)

from .history import RunSummary

# How a fleet's combined run names its command ("fleet flash-check"): that run is no single
# controller's.
FLEET_COMMAND = "fleet "


@dataclass
class ControllerProfile:
    name: str  # DEFAULT for the working folder's own configuration
    folder: str  # relative to the working folder ("." for the default controller)
    address: str  # "" where not set
    user: str
    runs: int
    last_run: str  # when the latest run started, "" when there is none
    problem: str = ""  # why config.ini could not be read, "" when it could


def controller_names(workdir: Path) -> list[str]:
    """Every controller of the working folder: DEFAULT first when its config.ini exists, then
    the profiles in name order."""
    first = [DEFAULT] if default_configured(workdir) else []
    return first + profile_names(workdir)


def fleet_names(workdir: Path) -> tuple[list[str], list[str]]:
    """The controllers a fleet works on when none are named, and those it leaves out: every
    profile, and the working folder's own configuration when it is configured and no profile
    names the same controller address (`airtrace lab --controllers N` makes the first profile
    a copy of it), so that no controller is polled twice."""
    names = controller_names(workdir)
    if DEFAULT not in names:
        return names, []
    own = _login_facts(profile_folder(workdir, DEFAULT).joinpath(*CONFIG_FILE))[0]
    others = {
        _login_facts(profile_folder(workdir, name).joinpath(*CONFIG_FILE))[0]
        for name in names
        if name != DEFAULT
    }
    if own and own in others:
        return [name for name in names if name != DEFAULT], [DEFAULT]
    return names, []


def controller_profiles(workdir: Path, runs: list[RunSummary]) -> list[ControllerProfile]:
    """The controllers of the working folder with their settings and their `runs` (those the
    history holds of the working folder)."""
    found = []
    for name in controller_names(workdir):
        folder = profile_folder(workdir, name)
        address, user, problem = _login_facts(folder.joinpath(*CONFIG_FILE))
        own = [
            run
            for run in runs
            if profile_of(run.folder) == name and not run.command.startswith(FLEET_COMMAND)
        ]
        found.append(
            ControllerProfile(
                name=name,
                folder=os.path.relpath(folder, workdir),
                address=address,
                user=user,
                runs=len(own),
                last_run=max((run.started for run in own), default=""),
                problem=problem,
            )
        )
    return found


def profile_of(run_folder: str) -> str:
    """The controller whose engine made the run folder (as the history shows it, relative to the
    working folder): a profile's name, DEFAULT for data/, "" for a folder elsewhere."""
    parts = Path(run_folder).parts
    if len(parts) > 3 and parts[0] == "controllers" and parts[2] == "data":
        return parts[1]
    return DEFAULT if parts[:1] == ("data",) else ""


def _login_facts(config: Path) -> tuple[str, str, str]:
    """(controller address, login user, problem) from a config.ini."""
    ini = configparser.ConfigParser(interpolation=None)
    try:
        with open(config, encoding="utf-8") as file:
            ini.read_file(file)
    except FileNotFoundError:
        return "", "", "not configured yet"
    except (OSError, UnicodeDecodeError, configparser.Error) as error:
        return "", "", f"config.ini cannot be read: {type(error).__name__}"
    section = ini["WLC"] if ini.has_section("WLC") else {}
    return section.get("wlc_ip", "").strip(), section.get("wlc_user", "").strip(), ""
