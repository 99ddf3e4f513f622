"""Fixtures of the frame tests: a copy of the built engine module in a folder of its own."""

import importlib.util
import shutil
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest


@pytest.fixture
def module_copy(tmp_path):
    """The built SweepCore copied into an empty folder; start-up settles its base folder there."""
    built = importlib.util.find_spec("SweepCore").origin
    folder = tmp_path / "app"
    folder.mkdir()
    return Path(shutil.copy2(built, folder))


@pytest.fixture
def run_python():
    """Runs code in a fresh interpreter with a given folder first on its module path."""

    def run(code, folder, *flags):
        script = f"import sys\nsys.path.insert(0, {str(folder)!r})\n" + textwrap.dedent(code)
        return subprocess.run(
            [sys.executable, "-I", *flags, "-c", script],
            capture_output=True,
            text=True,
            timeout=120,
        )

    return run
