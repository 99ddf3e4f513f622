"""End-to-end fixtures: the engine, configured for a running lab, talking real SSH to it."""

from __future__ import annotations

import threading

import pytest

from airtrace.lab.process.config_ini import write_config_ini


class Recorder:
    """The host's three callbacks; log lines arrive from worker threads at once."""

    def __init__(self) -> None:
        self.lines: list[str] = []
        self.progress: list[int] = []
        self.updates: list[tuple] = []
        self._lock = threading.Lock()

    def log(self, line: str) -> None:
        with self._lock:
            self.lines.append(line)

    def on_progress(self, pct: int) -> None:
        self.progress.append(pct)

    def on_update(self, *values) -> None:
        self.updates.append(values)


@pytest.fixture
def lab_engine(sweep, tmp_path):
    """make(lab) -> (engine, recorder): an engine whose config.ini points at `lab`."""

    def make(lab):
        write_config_ini(lab.config_values(), tmp_path)
        recorder = Recorder()
        engine = sweep.SweepCore(
            log_cb=recorder.log, progress_cb=recorder.on_progress, ap_update_cb=recorder.on_update
        )
        return engine, recorder

    return make
