"""Fixtures of the BootAudit tests: the module, log files written from text or bytes, a fixed
clock for the report's time stamp."""

import datetime as real_datetime
from pathlib import Path

import BootAudit
import pytest

from tests.oracles import bootaudit_reference

FIXED_NOW = real_datetime.datetime(2025, 3, 5, 14, 7, 9, 123456)


class FixedDatetime(real_datetime.datetime):
    """A datetime class whose now() is FIXED_NOW."""

    @classmethod
    def now(cls, tz=None):
        return FIXED_NOW


@pytest.fixture
def ba():
    return BootAudit


@pytest.fixture
def write_log(tmp_path):
    """write_log(content, name="ap.log") -> the file's path as text; str content is encoded as
    UTF-8 without any line-end translation."""

    def write(content, name="ap.log", folder=None):
        path = Path(folder or tmp_path) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content.encode() if isinstance(content, str) else content)
        return str(path)

    return write


@pytest.fixture
def fixed_clock(monkeypatch):
    """BootAudit (and the Python baseline) read the clock through their own `datetime` name."""
    monkeypatch.setattr(BootAudit, "datetime", FixedDatetime)
    monkeypatch.setattr(bootaudit_reference, "datetime", FixedDatetime)
    return FIXED_NOW
