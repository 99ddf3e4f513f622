"""End-to-end fixtures: the engine, configured for a running lab, talking real SSH to it."""

from __future__ import annotations

import pytest

from airtrace.lab.process.config_ini import write_config_ini
from tests.fakes import Recorder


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
