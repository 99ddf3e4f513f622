"""Shared fixtures: the engine module imported with its base folder in a temporary place, and a
fake clock for its `time`."""

import threading

import pytest

from tests.engine_loader import engine_module

# The whole test process runs in the device lab's private network namespace, so the lab's SSH
# servers on loopback port 22 never meet a real one; `lab_factory` starts labs.
pytest_plugins = ["airtrace.lab.pytest_plugin"]


@pytest.fixture
def sweep(tmp_path, monkeypatch):
    """The engine module with CONFD and DATA_ROOT moved into the test's own folder."""
    SweepCore = engine_module()
    monkeypatch.setattr(SweepCore, "CONFD", tmp_path / "confd")
    monkeypatch.setattr(SweepCore, "DATA_ROOT", tmp_path / "data")
    (tmp_path / "confd").mkdir()
    (tmp_path / "data").mkdir()
    return SweepCore


class FakeClock:
    """A replacement for the module's `time`: sleeping only records the pause and moves the clock
    on. Safe to share between the poller's worker threads."""

    def __init__(self, start=1_000_000.0):
        self.now = start
        self.sleeps = []
        self._lock = threading.Lock()

    def time(self):
        with self._lock:
            return self.now

    def sleep(self, seconds):
        with self._lock:
            self.sleeps.append(seconds)
            self.now += seconds


@pytest.fixture
def clock(sweep, monkeypatch):
    """A fake clock installed as the module's `time`."""
    fake = FakeClock()
    monkeypatch.setattr(sweep, "time", fake)
    return fake
