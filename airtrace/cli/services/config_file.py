"""airtrace.cli.services.config_file: a settings file that the engine's store refuses, told in one
line.

The store fails with its reader's own error: a decoding error that gives a position inside a
block of the file but neither its name nor a line, or a parser error over several lines that
names the file the store read (a scratch copy, for an import). Here each becomes one line that
names the file the user knows and the line at fault.
"""

from __future__ import annotations

import configparser
import contextlib
import re
from collections.abc import Iterator
from pathlib import Path

from airtrace.errors import UserError

# What ends a line of a text file read with universal newlines.
LINE_BREAK = re.compile(rb"\r\n|\r|\n")


@contextlib.contextmanager
def named_config_errors(path: Path, shown: Path | None = None) -> Iterator[None]:
    """Inside the block, the store's refusal of the file at `path` becomes a UserError that
    names `shown` (default: `path`) and the line. Other errors pass unchanged."""
    shown = path if shown is None else shown
    try:
        yield
    except UnicodeDecodeError:
        where = _first_undecodable(path)
        if where is None:  # not the file's bytes: someone else's decoding failed
            raise
        line, byte = where
        raise UserError(
            f"{shown} line {line}: not UTF-8 text (byte 0x{byte:02x}); save it as UTF-8"
        ) from None
    except configparser.Error as error:
        raise UserError(f"{shown}{_parser_problem(error)}") from None


def _first_undecodable(path: Path) -> tuple[int, int] | None:
    """(line number, byte) of the first byte of the file that is not UTF-8, or None."""
    try:
        data = path.read_bytes()
    except OSError:
        return None
    try:
        data.decode("utf-8")
    except UnicodeDecodeError as error:
        return len(LINE_BREAK.findall(data, 0, error.start)) + 1, data[error.start]
    return None


def _parser_problem(error: configparser.Error) -> str:
    """The parser's complaint as " line N: what", or ": what" when it names no line. Text from
    the file is shown in its repr, so that no character of it can break the line or steer the
    terminal."""
    lineno = getattr(error, "lineno", None)
    if isinstance(error, configparser.DuplicateSectionError):
        what = f"section {error.section!r} is given twice"
    elif isinstance(error, configparser.DuplicateOptionError):
        what = f"key {error.option!r} is given twice in section {error.section!r}"
    elif isinstance(error, configparser.MissingSectionHeaderError):
        what = f"a setting before the first [section]: {_line_text(error.line)!r}"
    elif isinstance(error, configparser.ParsingError) and getattr(error, "errors", None):
        lineno, text = error.errors[0]
        more = len(error.errors) - 1
        what = (
            "neither a [section], a key = value line, a comment nor a continuation: "
            f"{_line_text(text)!r}" + (f" (and {more} more such line(s))" if more else "")
        )
    elif isinstance(error, configparser.ParsingError) and hasattr(error, "line"):
        what = f"not a line the settings file may hold: {_line_text(error.line)!r}"
    else:
        what = ascii(" ".join(str(error).split()))
    return f" line {lineno}: {what}" if lineno else f": {what}"


def _line_text(line: object) -> str:
    return str(line).rstrip("\r\n")
