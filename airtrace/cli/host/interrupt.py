"""airtrace.cli.host.interrupt: running a blocking engine operation so that Ctrl-C stays responsive.

The operation runs on a thread of its own while the main thread waits for it. Ctrl-C calls the
engine's shutdown, which stops the poller from starting or collecting more work and disconnects
the AP sessions; the operation then returns within moments. Worker threads of the engine's pool
may still sit in a long device wait: the process does not wait for them (see `hard_exit`).
"""

from __future__ import annotations

import atexit
import contextlib
import os
import sys
import threading
from collections.abc import Callable

GRACE_SECONDS = 5.0


class Interrupted(Exception):
    """The user pressed Ctrl-C; the engine was asked to shut down."""

    def __init__(self, finished: bool) -> None:
        super().__init__("interrupted")
        self.finished = finished  # whether the operation returned within the grace period


def run_interruptible(
    operation: Callable[[], object],
    shutdown: Callable[[], None],
    on_wait: Callable[[], None] | None = None,
) -> object:
    """Run `operation` on a thread; on Ctrl-C call `shutdown` and raise Interrupted. `on_wait` is
    called now and then while the operation runs."""
    outcome: dict[str, object] = {}

    def target() -> None:
        try:
            outcome["value"] = operation()
        except BaseException as error:  # handed to the waiting thread
            outcome["error"] = error

    thread = threading.Thread(target=target, name="airtrace-operation", daemon=True)
    thread.start()
    try:
        while thread.is_alive():
            thread.join(0.2)
            if on_wait is not None:
                on_wait()
    except KeyboardInterrupt:
        # The engine's shutdown waits for its session disconnects, which a device that is busy
        # answering can hold up for seconds; the user is not kept waiting for them.
        threading.Thread(target=shutdown, name="airtrace-shutdown", daemon=True).start()
        thread.join(GRACE_SECONDS)
        raise Interrupted(finished=not thread.is_alive()) from None
    if "error" in outcome:
        raise outcome["error"]  # type: ignore[misc]
    return outcome.get("value")


_CLEANUPS: list[Callable[[], object]] = []


def at_exit(cleanup: Callable[[], object]) -> None:
    """Run `cleanup` when the process ends, also when it leaves through `hard_exit`."""
    _CLEANUPS.append(cleanup)
    atexit.register(cleanup)


def hard_exit(code: int) -> None:
    """Leave now: the thread pool's workers may still wait on a device, and the interpreter would
    join them at exit. The cleanups asked for with `at_exit` still run."""
    for cleanup in reversed(_CLEANUPS):
        with contextlib.suppress(Exception):
            cleanup()
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(code)
