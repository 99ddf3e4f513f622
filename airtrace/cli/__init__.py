"""airtrace.cli: the `airtrace` command line, the stand-in for the desktop host, in four layers.

`commands` parses the command line and runs one command; `host` is what a command works with
(the context, the engine as the desktop host loads it, the session wrapper, pinned host keys,
interrupts); `presentation` shows and writes what people and other programs read; `services`
decides (which APs, their verdicts, the records of a run). Each layer imports only those after
it in this list.
"""

from .commands.parser import main

__all__ = ["main"]
