"""Fixtures of the AP polling tests: the engine with its session factory, port check, file
helpers and thread pool replaced where the tests need it (the `clock` fixture is in
tests/conftest.py)."""

from concurrent import futures
from concurrent.futures import ThreadPoolExecutor

import pytest

from tests.fakes import FakeFleet, FakeIni, RecordingStore, safe_write_append
from tests.oracles.safe_filename import safe_filename


@pytest.fixture
def fleet(sweep, monkeypatch):
    """The fake session factory installed as the module's ConnectHandler."""
    fleet = FakeFleet()
    monkeypatch.setattr(sweep, "ConnectHandler", fleet)
    return fleet


# How long the polls a test left running may take to end once it is over.
DRAIN_SECONDS = 60


@pytest.fixture
def pools(sweep, monkeypatch):
    """Every pool the poller makes, with its max_workers and the futures of its tasks; drained
    at the end of the test (at most DRAIN_SECONDS)."""
    made = []

    class RecordingPool(ThreadPoolExecutor):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            self.kwargs = kwargs
            self.shutdowns = []
            self.futures = []
            made.append(self)

        def submit(self, *args, **kwargs):
            future = super().submit(*args, **kwargs)
            self.futures.append(future)
            return future

        def shutdown(self, wait=True, **kwargs):
            self.shutdowns.append(wait)
            super().shutdown(wait=wait, **kwargs)

    monkeypatch.setattr(sweep, "ThreadPoolExecutor", RecordingPool)
    yield made
    for pool in made:
        running = futures.wait(pool.futures, timeout=DRAIN_SECONDS).not_done
        ThreadPoolExecutor.shutdown(pool, wait=not running, cancel_futures=True)
        assert not running, f"{len(running)} polls still running {DRAIN_SECONDS} s after the test"


@pytest.fixture
def port_checks(sweep, monkeypatch):
    """ssh_port_open replaced: every address answers, except those added to `closed`."""
    calls, closed = [], set()

    def ssh_port_open(ip, port=22, timeout=5):
        calls.append((ip, port, timeout))
        return ip not in closed

    monkeypatch.setattr(sweep, "ssh_port_open", ssh_port_open, raising=False)
    return calls, closed


@pytest.fixture
def file_helpers(sweep, monkeypatch):
    """The file helpers and the store class, where the module does not have them yet."""
    for name, value in [
        ("_safe_filename", safe_filename),
        ("_safe_write_append", safe_write_append),
        ("IniStore", RecordingStore),
    ]:
        if not hasattr(sweep, name):
            monkeypatch.setattr(sweep, name, value, raising=False)


@pytest.fixture
def lines():
    """The log lines an engine sent to its log_cb."""
    return []


@pytest.fixture
def engine(sweep, file_helpers, port_checks, fleet, lines):
    """An engine logging into `lines`, with AP and file-server logins in a small store."""
    eng = sweep.SweepCore(log_cb=lines.append)
    eng.ini = FakeIni(
        {
            "AP": {"ap_user": "apuser", "ap_pasw": "ap-secret", "ap_enable": "en-secret"},
            "FTP": {"ftp_user": "ftpuser", "ftp_pasw": "ftp-secret"},
        }
    )
    lines.clear()
    return eng
