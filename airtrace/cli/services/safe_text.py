"""airtrace.cli.services.safe_text: text from devices and files, made safe for where a person reads
it.

AP names, site tags, models and device output are chosen by whoever runs the device. Shown as
they are, an escape sequence in a name retitles or clears a terminal or hides a row of a table,
and a bidirectional override makes a line read in another order. So:

- `for_terminal`: what the host prints and writes to airtrace.log shows each such character as
  a Python-style escape (`\\x1b`, `\\u202e`), so the reader sees that it was there;
- `for_people_files`: in files meant for reading (the text report) each is replaced by U+FFFD;
- `for_spreadsheet`: a CSV cell that a spreadsheet would run as a formula is written as text.

Files for programs (results.json, the AP lists `--from-list` reads) keep the exact text.
"""

from __future__ import annotations

import re
from typing import overload

# C0 controls, DEL, C1 controls; the bidirectional marks, embeddings, overrides and isolates.
_BIDI = "\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069"
_UNSAFE = re.compile(f"[\x00-\x1f\x7f-\x9f{_BIDI}]")
_UNSAFE_BUT_LINE_BREAKS = re.compile(f"[\x00-\x09\x0b-\x1f\x7f-\x9f{_BIDI}]")
# Line ends and tabs belong to the layout of a file; the rest cannot be shown as text.
_UNSAFE_IN_FILES = re.compile(f"[\x00-\x08\x0b\x0c\x0e-\x1f\x7f-\x9f{_BIDI}]")

# U+FFFD rather than "?": it says that something was there which cannot be shown, it is never
# taken for text a device really sent (a "?" often is), and it takes one column as the character
# it stands for did in the text around it. The reports are UTF-8, so it always fits.
REPLACEMENT = "\ufffd"

# What a spreadsheet reads as the start of a formula (tab and carriage return: some programs
# drop them and read what follows).
_FORMULA_START = ("=", "+", "-", "@", "\t", "\r")


def _escape(match: re.Match[str]) -> str:
    # repr's own spelling: \t \n \r, \xNN up to U+00FF, \uNNNN above.
    return repr(match.group())[1:-1]


def for_terminal(text: str, keep_line_breaks: bool = False) -> str:
    """`text` with every control character (C0, DEL, C1) and bidirectional control shown as a
    Python-style escape. `keep_line_breaks` keeps "\\n", for a caller that prints text of
    several lines on purpose; a line break inside a name is escaped as everything else.

    Text without such characters comes back unchanged; a backslash stays as it is."""
    unsafe = _UNSAFE_BUT_LINE_BREAKS if keep_line_breaks else _UNSAFE
    return unsafe.sub(_escape, text)


@overload
def for_people_files(text: str) -> str: ...
@overload
def for_people_files(text: bytes) -> bytes: ...
def for_people_files(text: str | bytes) -> str | bytes:
    """`text` with the characters `for_terminal` escapes replaced by U+FFFD, except the line
    ends ("\\n", "\\r") and the tab, which belong to the file's layout.

    Bytes are read as UTF-8; bytes that are not UTF-8 are kept as they are."""
    if isinstance(text, bytes):
        decoded = text.decode("utf-8", "surrogateescape")
        return _UNSAFE_IN_FILES.sub(REPLACEMENT, decoded).encode("utf-8", "surrogateescape")
    return _UNSAFE_IN_FILES.sub(REPLACEMENT, text)


def for_spreadsheet(cell: str) -> str:
    """A CSV cell as text a spreadsheet shows rather than runs: a cell that starts with "=",
    "+", "-", "@", a tab or a carriage return gets a leading "'"."""
    return "'" + cell if cell.startswith(_FORMULA_START) else cell
