"""airtrace.cli.services.installation: the versions of the installed distributions, as `airtrace
--version` and report.html name them."""

from __future__ import annotations

import importlib.metadata

DISTRIBUTION = "airtrace"
UNKNOWN = "unknown"


def distribution_version(name: str) -> str:
    """The version of the installed distribution `name`; "unknown" when it is not installed."""
    try:
        return importlib.metadata.version(name)
    except importlib.metadata.PackageNotFoundError:
        return UNKNOWN


def package_version() -> str:
    return distribution_version(DISTRIBUTION)
