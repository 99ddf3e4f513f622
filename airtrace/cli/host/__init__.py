"""airtrace.cli.host: what every command works with: its context, the engine loaded as the
desktop host loads it, the wrapped session factory, pinned host keys and interrupts."""
