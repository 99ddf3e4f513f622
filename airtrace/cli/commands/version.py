"""airtrace.cli.commands.version: `airtrace --version`: what this installation is made of.

The package, the two extension modules (their own `__version__`, else the version of the
distribution that installed them), netmiko and Python: the lines a bug report needs.
"""

from __future__ import annotations

import platform
import sys
import tempfile
from collections.abc import Callable
from pathlib import Path
from types import ModuleType

import click

from ..host.engine_loading import LogSink, load_analysis, load_engine
from ..services.installation import distribution_version, package_version


def _module_version(load: Callable[[], ModuleType]) -> str:
    try:
        module = load()
    except ImportError as error:
        return f"not available ({error})"
    return str(getattr(module, "__version__", None) or package_version())


def _load_engine_in_scratch() -> ModuleType:
    # Importing the engine settles its base folder and creates confd/ and data/ there, and prints
    # its banner: both go to a scratch folder, so asking for the version leaves nothing behind.
    if "SweepCore" in sys.modules:
        return sys.modules["SweepCore"]
    with tempfile.TemporaryDirectory(prefix="airtrace-version-") as scratch:
        base = Path(scratch)
        engine: ModuleType = load_engine(base, LogSink(base / "import.log"))
        return engine


def version_lines() -> list[str]:
    return [
        f"airtrace {package_version()}",
        f"SweepCore {_module_version(_load_engine_in_scratch)}",
        f"BootAudit {_module_version(load_analysis)}",
        f"netmiko {distribution_version('netmiko')}",
        f"Python {platform.python_version()} ({platform.python_implementation()})",
    ]


def show_version(ctx: click.Context, _param: click.Parameter, asked: bool) -> None:
    """`--version`: computed only when asked for, since it imports the modules."""
    if asked and not ctx.resilient_parsing:
        print("\n".join(version_lines()))
        ctx.exit()
