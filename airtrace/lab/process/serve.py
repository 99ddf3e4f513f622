"""airtrace.lab.process.serve: the lab's server process.

Reads one line of JSON (a LabSetup) from standard input, serves the fleet, prints "ready" on
standard output once every device listens, and stops when standard input closes or on SIGTERM.
Run by `start_lab`; it refuses to start outside the lab's private network namespace.
"""

from __future__ import annotations

import asyncio
import signal
import sys
import threading

from ..fleet.lab_setup import LabSetup
from ..fleet.scenarios import build_fleet
from .netns import NamespaceError, require_private_netns
from .runner import READY
from .server import serve_fleet


async def _serve(setup: LabSetup) -> None:
    loop = asyncio.get_running_loop()
    stop = asyncio.Event()
    loop.add_signal_handler(signal.SIGTERM, stop.set)
    loop.add_signal_handler(signal.SIGINT, lambda: None)  # the parent decides when the lab ends

    def wait_for_parent() -> None:
        sys.stdin.read()  # returns when the parent closes the pipe or dies
        loop.call_soon_threadsafe(stop.set)

    threading.Thread(target=wait_for_parent, daemon=True).start()

    def ready() -> None:
        print(READY, flush=True)

    await serve_fleet(build_fleet(setup), setup, ready, stop)


def main() -> int:
    setup = LabSetup.from_json(sys.stdin.readline())
    try:
        require_private_netns()
    except NamespaceError as error:
        print(f"airtrace lab: {error}", file=sys.stderr)
        return 1
    asyncio.run(_serve(setup))
    return 0


if __name__ == "__main__":
    sys.exit(main())
