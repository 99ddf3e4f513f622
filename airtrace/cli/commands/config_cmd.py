"""airtrace.cli.commands.config_cmd: `airtrace config show | set | import`.

Settings are checked before they are stored: only the sections and keys that the engine knows,
and values that can work (an IPv4 address, a port number, a secret that is not empty, no control
characters); a refusal leaves the file as it was. An import takes over the settings that a file
holds and nothing else, after a backup of the configuration it is about to change.
"""

from __future__ import annotations

import getpass
import sys
from pathlib import Path
from typing import Any

import click
from rich.table import Table

from airtrace.errors import UserError
from airtrace.workspace.atomic_files import replace_private

from ..host.context import Context
from ..services.config_file import named_config_errors
from ..services.config_schema import (
    KNOWN_SETTINGS,
    READ_WITH_DEFAULT,
    check_name,
    engine_placement,
    is_legacy,
    legacy_names,
    load_copy,
    read_ini_names,
    value_problem,
)
from ..services.engine_facts import is_secret
from .exit_codes import ExitCode
from .launch import with_context

MASK = "********"
BACKUP_NAME = "config.ini.bak"


@click.group("config", help="show or change the settings")
def config() -> None:
    pass


def _store(ctx: Context) -> Any:
    path = ctx.config_path()
    with named_config_errors(path):
        return ctx.module.IniStore(str(path))


def _shown(key: str, value: str) -> str:
    return (MASK if value else "") if is_secret(key) else value


@config.command("show", help="the settings, secrets masked")
@with_context
def show(ctx: Context) -> ExitCode:
    store = _store(ctx)
    table = Table(title=str(ctx.config_path()), show_edge=False, header_style="bold")
    for column in ("section", "key", "value"):
        table.add_column(column)
    for section in store.cfg.sections():
        for key in store.cfg[section]:
            table.add_row(section, key, _shown(key, store.get(section, key)))
    ctx.console.print(table)
    missing = [
        f"{section} {key}"
        for section, keys in KNOWN_SETTINGS.items()
        for key in keys
        if (section, key) not in READ_WITH_DEFAULT and not store.get(section, key)
    ]
    if missing:
        ctx.console.print(f"not set yet: {', '.join(missing)}", markup=False, highlight=False)
    return ExitCode.SUCCEEDED


def _read_secret(prompt: str) -> str:
    if sys.stdin.isatty():
        return getpass.getpass(prompt)
    line = sys.stdin.readline()
    return line.rstrip("\r\n")


@config.command(
    "set",
    short_help="set one value (secrets are read without echo)",
    help="set one value (secrets are read without echo); VALUE is not for secrets",
)
@click.argument("section")
@click.argument("key")
@click.argument("value", required=False)
@with_context
def set_value(ctx: Context, section: str, key: str, value: str | None) -> ExitCode:
    section, key = check_name(KNOWN_SETTINGS, section, key)
    if is_secret(key):
        if value is not None:
            raise UserError(
                f"{key} is a secret: it is read from a prompt or standard input, "
                "never from the command line"
            )
        value = _read_secret(f"{section} {key}: ")
    elif value is None:
        raise UserError(f"give a value for {key}")
    problem = value_problem(ctx.module, section, key, value)
    if problem:
        raise UserError(f"{section} {key} not set: {problem}")
    store = _store(ctx)
    store.set(section, key, value)
    store.save()
    ctx.console.print(f"{section} {key} = {_shown(key, value)}", markup=False)
    return ExitCode.SUCCEEDED


def _settings_of(
    ctx: Context, source: Path
) -> tuple[dict[tuple[str, str], str], list[str], list[str]]:
    """What a file holds, read as the engine reads it: ({(section, key): value} of the settings
    the engine knows and the file gives a value, names of unknown settings, names of empty ones)."""
    data = source.read_bytes()
    with named_config_errors(source):
        imported = load_copy(ctx.module, data)
    text = data.decode("utf-8", "ignore")
    legacy = is_legacy(text)
    names = legacy_names(text) if legacy else read_ini_names(text)
    placement = engine_placement(ctx.module, names, legacy)
    known = KNOWN_SETTINGS
    settings: dict[tuple[str, str], str] = {}
    unknown: list[str] = []
    empty: list[str] = []
    for name, place in placement.items():
        shown = name if legacy else " ".join(name)
        if place is None or place[1] not in known.get(place[0], ()):
            unknown.append(shown)
        elif imported.get(*place):
            settings[place] = imported.get(*place)
        else:
            empty.append(shown)
    return settings, unknown, empty


@config.command("import", help="import a legacy flat file or an INI file")
@click.argument("file")
@with_context
def import_file(ctx: Context, file: str) -> ExitCode:
    source = Path(file)
    if source.is_dir():
        raise UserError(f"{source} is a folder, not a settings file")
    if not source.is_file():
        raise UserError(f"no such file: {source}")
    settings, unknown, empty = _settings_of(ctx, source)
    problems = [
        f"{section} {key}: {problem}"
        for (section, key), value in settings.items()
        if (problem := value_problem(ctx.module, section, key, value))
    ]
    if problems:
        raise UserError(f"nothing imported from {source}: {'; '.join(problems)}")
    path = ctx.config_path()
    before = path.read_bytes() if path.is_file() else None
    store = _store(ctx)
    changes = {place: value for place, value in settings.items() if store.get(*place) != value}
    say = ctx.console.print
    if changes:
        if before is not None:
            replace_private(path.with_name(BACKUP_NAME), before)
            say(f"previous configuration kept in {path.with_name(BACKUP_NAME)}", markup=False)
        for (section, key), value in changes.items():
            old = store.get(section, key)
            store.set(section, key, value)
            was = " (changed)" if is_secret(key) else f" (was {old!r})" if old else ""
            say(f"set {section} {key} = {_shown(key, value)}{was}", markup=False)
        store.save()
    unchanged = [f"{s} {k}" for (s, k) in settings if (s, k) not in changes]
    for label, names in (
        ("already as in the file", unchanged),
        ("empty in the file, left as they were", empty),
        ("not imported, unknown settings", unknown),
    ):
        if names:
            say(f"{label}: {', '.join(names)}", markup=False, highlight=False)
    say(
        f"{len(changes)} setting(s) changed in {path} from {source}",
        markup=False,
        highlight=False,
    )
    return ExitCode.SUCCEEDED
