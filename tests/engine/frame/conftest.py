"""Fixtures of the frame tests: a copy of the built engine module in a folder of its own."""

import importlib.util
import os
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
    """Runs code (with `sys` imported) in a fresh interpreter whose module path has the given
    folder first: no PYTHON* variable of this process reaches it, nor the user's site folder."""

    def run(code, folder, *flags):
        env = {k: v for k, v in os.environ.items() if not k.startswith("PYTHON")}
        env["PYTHONPATH"] = str(folder)
        return subprocess.run(
            [sys.executable, "-s", *flags, "-c", "import sys\n" + textwrap.dedent(code)],
            cwd=folder,
            env=env,
            capture_output=True,
            text=True,
            timeout=120,
        )

    return run
