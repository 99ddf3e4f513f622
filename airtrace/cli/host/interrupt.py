"""airtrace.cli.host.interrupt: running a blocking engine operation so that it can be stopped at
any moment: by Ctrl-C, SIGTERM or SIGHUP (a closed terminal or SSH session), or by the host
itself (a run's failure limits).

The operation runs on a thread of its own while the main thread waits for it. A stop request
calls the host's stop (which shuts the engine down: it starts and collects no more work and
disconnects the AP sessions); the operation then returns within moments. Worker threads of the
engine's pool may still sit in a long device wait: the process does not wait for them (see
`hard_exit`). Signals that arrive while a stop is under way change nothing: the first one
decides.
"""

from __future__ import annotations

import atexit
import contextlib
import os
import signal
import sys
import threading
from collections.abc import Callable, Iterator

GRACE_SECONDS = 5.0
STOP_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


class StopRequest:
    """Why a running operation is to stop. The first request wins; the listeners are called at
    once, on the requesting thread (for a signal: the main thread, between two steps of
    whatever it was doing), so they must only take locks that the main thread never holds
    while it waits."""

    def __init__(self) -> None:
        self.reason = ""
        self.signal: int | None = None
        self._event = threading.Event()
        self._lock = threading.Lock()
        self._listeners: list[Callable[[str], None]] = []

    def on_request(self, listener: Callable[[str], None]) -> None:
        self._listeners.append(listener)

    def request(self, reason: str, signal_number: int | None = None) -> None:
        with self._lock:
            if self._event.is_set():
                return
            self.reason, self.signal = reason, signal_number
            self._event.set()
        for listener in self._listeners:
            listener(reason)

    @property
    def requested(self) -> bool:
        return self._event.is_set()

    @property
    def exit_code(self) -> int | None:
        """The shell's code for the signal that stopped the run: 128 + its number."""
        return None if self.signal is None else 128 + self.signal


class Terminated(KeyboardInterrupt):
    """SIGTERM or SIGHUP outside a stoppable operation: leave as Ctrl-C would."""

    def __init__(self, signal_number: int) -> None:
        super().__init__(signal.Signals(signal_number).name)
        self.exit_code = 128 + signal_number


def _raise_terminated(signal_number: int, frame: object) -> None:
    _leave_closed_terminal(signal_number)
    raise Terminated(signal_number)


def _leave_closed_terminal(signal_number: int) -> None:
    """After SIGHUP the terminal is gone: what is still printed on the way out goes nowhere,
    rather than failing the writes of the results with an I/O error. Output to a file or pipe
    is kept."""
    if signal_number != signal.SIGHUP:
        return
    for descriptor in (1, 2):
        with contextlib.suppress(OSError):
            if os.isatty(descriptor):
                nowhere = os.open(os.devnull, os.O_WRONLY)
                os.dup2(nowhere, descriptor)
                os.close(nowhere)


@contextlib.contextmanager
def terminating_signals() -> Iterator[None]:
    """While the block runs, SIGTERM and SIGHUP end it as Ctrl-C does (Terminated)."""
    with _handlers({s: _raise_terminated for s in STOP_SIGNALS if s != signal.SIGINT}):
        yield


@contextlib.contextmanager
def signals_to(
    stop: StopRequest, reason: str, farewell: Callable[[], None] | None = None
) -> Iterator[None]:
    """While the block runs, Ctrl-C, SIGTERM and SIGHUP request `stop` with `reason` instead of
    raising wherever the main thread happens to be. Once one did, a later one, however soon,
    leaves at once after the block with the first one's exit code (the results files are written
    by then), after `farewell` (the command's last words on the stop)."""

    def requested(signal_number: int, frame: object) -> None:
        _leave_closed_terminal(signal_number)
        stop.request(reason, signal_number)

    with _handlers(dict.fromkeys(STOP_SIGNALS, requested)):
        yield
    code = stop.exit_code
    if code is not None and threading.current_thread() is threading.main_thread():

        def leave(signal_number: int, frame: object) -> None:
            _leave_closed_terminal(signal_number)
            if farewell is not None:
                farewell()
            hard_exit(code)

        for number in STOP_SIGNALS:
            signal.signal(number, leave)


@contextlib.contextmanager
def _handlers(handlers: dict[signal.Signals, Callable[[int, object], None]]) -> Iterator[None]:
    if threading.current_thread() is not threading.main_thread():
        yield  # only the main thread receives signals
        return
    saved = {number: signal.signal(number, handler) for number, handler in handlers.items()}
    try:
        yield
    finally:
        for number, handler in saved.items():
            signal.signal(number, handler)


class Interrupted(Exception):
    """The operation was stopped (`stop` says why); the engine was asked to shut down."""

    def __init__(self, finished: bool, stop: StopRequest) -> None:
        super().__init__(stop.reason)
        self.finished = finished  # whether the operation returned within the grace period
        self.stop = stop


def run_interruptible(
    operation: Callable[[], object],
    halt: Callable[[], None],
    stop: StopRequest,
    on_wait: Callable[[], None] | None = None,
) -> object:
    """Run `operation` on a thread; once `stop` is requested call `halt` and raise Interrupted.
    `on_wait` is called now and then while the operation runs."""
    outcome: dict[str, object] = {}

    def target() -> None:
        try:
            outcome["value"] = operation()
        except BaseException as error:  # handed to the waiting thread
            outcome["error"] = error

    thread = threading.Thread(target=target, name="airtrace-operation", daemon=True)
    thread.start()
    while thread.is_alive() and not stop.requested:
        thread.join(0.2)
        if on_wait is not None:
            on_wait()
    if stop.requested:
        # The engine's shutdown waits for its session disconnects, which a device that is busy
        # answering can hold up for seconds; the user is not kept waiting for them.
        threading.Thread(target=halt, name="airtrace-shutdown", daemon=True).start()
        thread.join(GRACE_SECONDS)
        raise Interrupted(finished=not thread.is_alive(), stop=stop)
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
