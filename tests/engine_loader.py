"""The engine module as the tests import it: once per session, with its base folder in a
temporary place."""

import functools
import tempfile
from pathlib import Path

from airtrace.cli.host.engine_loading import LogSink, load_engine


@functools.cache
def engine_module():
    """SweepCore, imported once per test session, as the command line imports it: presented as a
    packaged host, so confd/ and data/ go to a temporary folder instead of the module's own."""
    base = Path(tempfile.mkdtemp(prefix="airtrace-tests-"))
    return load_engine(base, LogSink(base / "engine.log"))
