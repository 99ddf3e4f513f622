"""The engine module as the tests import it: once per session, with its base folder in a
temporary place."""

import functools
import sys
import tempfile
from pathlib import Path

_BASE = Path(tempfile.mkdtemp(prefix="airtrace-tests-"))


@functools.cache
def engine_module():
    """SweepCore, imported once per test session."""
    # A packaged host sets sys.frozen and sys.executable; the engine then keeps confd/ and data/
    # beside the executable, here a temporary folder instead of the installed module's folder.
    saved = sys.executable
    sys.frozen = True
    sys.executable = str(_BASE / "host")
    try:
        import SweepCore
    finally:
        del sys.frozen
        sys.executable = saved
    return SweepCore
