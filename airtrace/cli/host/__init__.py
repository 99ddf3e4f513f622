"""airtrace.cli.host: what every command works with: its context, the engine loaded as the
desktop host loads it, the wrapped session factory, pinned host keys and interrupts."""

# The engine's loader is what the tools outside the command line (the stub check, the tests'
# engine loader, the benches) import from here.
from .engine_loading import LogSink, load_engine

__all__ = ["LogSink", "load_engine"]
