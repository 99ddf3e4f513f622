"""airtrace.errors: the failures a user is expected to meet, reported in one line."""

from __future__ import annotations

import configparser


class UserError(Exception):
    """A mistake in what the user asked for (a missing file, a bad option value)."""


class UsageError(Exception):
    """A request that cannot be carried out as given (exit code 2), told in one line."""


# What the engine and the analysis raise for the expected cases: a missing controller address,
# a closed port, refused logins, an unknown site tag, an empty controller, a folder without logs,
# and the operating system's errors for files and folders.
EXPECTED = (UserError, ValueError, RuntimeError, OSError, configparser.Error)
