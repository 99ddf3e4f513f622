"""airtrace.cli.config_cmd: `airtrace config show | set | import`."""

from __future__ import annotations

import configparser
import getpass
import shutil
import sys
import tempfile
from pathlib import Path

from rich.table import Table

from .context import Context
from .errors import UserError

MASK = "********"


def is_secret(key: str) -> bool:
    """The engine's rule: a key is secret when it names a password or an enable secret."""
    folded = key.lower()
    return any(word in folded for word in ("pasw", "password", "enable"))


def _store(ctx: Context):
    return ctx.module.IniStore(str(ctx.config_path()))


def show(ctx: Context, _args) -> int:
    store = _store(ctx)
    table = Table(title=str(ctx.config_path()), show_edge=False, header_style="bold")
    for column in ("section", "key", "value"):
        table.add_column(column)
    for section in store.cfg.sections():
        for key in store.cfg[section]:
            value = store.get(section, key)
            shown = (MASK if value else "") if is_secret(key) else value
            table.add_row(section, key, shown)
    ctx.console.print(table)
    return 0


def _read_secret(prompt: str) -> str:
    if sys.stdin.isatty():
        return getpass.getpass(prompt)
    line = sys.stdin.readline()
    return line.rstrip("\r\n")


def set_value(ctx: Context, args) -> int:
    if is_secret(args.key):
        if args.value is not None:
            raise UserError(
                f"{args.key} is a secret: it is read from a prompt or standard input, "
                "never from the command line"
            )
        value = _read_secret(f"{args.section} {args.key}: ")
    elif args.value is None:
        raise UserError(f"give a value for {args.key}")
    else:
        value = args.value
    store = _store(ctx)
    store.set(args.section, args.key, value)
    store.save()
    shown = MASK if is_secret(args.key) and value else value
    ctx.console.print(f"{args.section} {args.key.lower()} = {shown}", markup=False)
    return 0


def import_file(ctx: Context, args) -> int:
    source = Path(args.file)
    if not source.is_file():
        raise UserError(f"no such file: {source}")
    with tempfile.TemporaryDirectory() as scratch:
        # The engine's own store reads the file: an INI file as it is, a legacy flat file
        # converted; its sections are then merged into the working configuration.
        copy = Path(scratch) / "config.ini"
        shutil.copyfile(source, copy)
        try:
            imported = ctx.module.IniStore(str(copy))
        except configparser.Error as error:
            raise UserError(
                f"{source} is neither an INI file nor a flat settings file: {error}"
            ) from None
        store = _store(ctx)
        count = 0
        for section in imported.cfg.sections():
            values = {key: imported.cfg.get(section, key) for key in imported.cfg[section]}
            store.bulk_set(section, values)
            count += len(values)
        store.save()
    ctx.console.print(f"imported {count} settings from {source} into {ctx.config_path()}")
    return 0
