"""Fixtures of the controller tests: an engine whose configuration store points at a controller,
with a fake session factory and port check in the module (the fakes are in tests/fakes.py, the
`clock` fixture in tests/conftest.py)."""

import pytest

from tests.fakes import UPTIME, WLC_IP, FakeFactory, FakePortCheck, FakeWlcSession, Recorder


@pytest.fixture
def port(sweep, monkeypatch):
    fake = FakePortCheck()
    monkeypatch.setattr(sweep, "ssh_port_open", fake, raising=False)
    return fake


@pytest.fixture
def session():
    return FakeWlcSession({"show version | i uptime is": UPTIME})


@pytest.fixture
def factory(sweep, monkeypatch, session):
    fake = FakeFactory(session)
    monkeypatch.setattr(sweep, "ConnectHandler", fake)
    return fake


@pytest.fixture
def recorder():
    return Recorder()


@pytest.fixture
def engine(sweep, clock, port, factory, recorder):
    """An engine whose controller is at WLC_IP; log lines and progress go to `recorder`."""
    engine = sweep.SweepCore(log_cb=recorder.lines.append, progress_cb=recorder.progress.append)
    engine.ini.set("WLC", "wlc_ip", WLC_IP)
    engine.ini.set("WLC", "wlc_user", "admin")
    engine.ini.set("WLC", "wlc_pasw", "s3cret")
    recorder.lines.clear()
    return engine
