"""tests.waits: waiting for a condition that another thread or process brings about, never for
longer than a given number of seconds."""

import time


def wait_for(predicate, limit=60.0, interval=0.02):
    """Polls `predicate` until it holds or `limit` seconds have passed; returns its last value."""
    deadline = time.monotonic() + limit
    while not predicate() and time.monotonic() < deadline:
        time.sleep(interval)
    return predicate()
