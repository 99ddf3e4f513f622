"""The engine's and the analysis' words and tables that the command line relies on, checked
against the built modules."""

from __future__ import annotations

import os

import pytest

from airtrace.cli.host.engine_loading import load_analysis
from airtrace.cli.services import engine_facts as facts
from tests.fakes import FakeFleet, FakeIni

HEADER = (
    "<run timestamp='2026-12-15T11:40:33.000000' device='D' hostname='AP-1' model='C9130AXI-B' "
    "version='17.9.4.27' Ip='10.0.0.1' SN='FCW1234ABCD'>\n"
)


@pytest.fixture
def poll_one(sweep, clock, monkeypatch):
    """Polls one fake AP at 10.0.0.1 with `show clock`: its status and the engine's log lines."""
    fleet = FakeFleet()
    monkeypatch.setattr(sweep, "ConnectHandler", fleet)
    monkeypatch.setattr(sweep, "ssh_port_open", lambda *args, **kwargs: True, raising=False)

    def run(**behaviour):
        lines: list[str] = []
        engine = sweep.SweepCore(log_cb=lines.append)
        engine.ini = FakeIni({"AP": {"ap_user": "u", "ap_pasw": "p", "ap_enable": "e"}})
        lines.clear()  # the engine's own start-up line
        fleet.add("10.0.0.1", **behaviour)
        row = sweep.ApRow("10.0.0.1", "C9130AXI-B", "AP-1")
        return engine._poll_one_ap(0, row, "D", ["show clock"])[3], lines

    return run


def test_poll_statuses_and_the_starting_line(poll_one):
    status, lines = poll_one(outputs={"show clock": "12:00"})
    assert facts.succeeded(status)
    assert facts.AP_STARTING.match(lines[0]).group(1) == "1"
    [sent] = [facts.AP_COMMAND.match(line) for line in lines if facts.AP_COMMAND.match(line)]
    assert sent[1] == "10.0.0.1"
    assert sent[2] == f"{'AP-1':<{facts.ADDRESS_WIDTH}} | show clock"
    status, _ = poll_one(refused_logins=99)
    assert status == facts.FAIL_PREFIX + facts.RETRIES_EXHAUSTED and not facts.succeeded(status)


def test_settings_table_and_secret_keys_are_the_stores(sweep, tmp_path):
    legacy = tmp_path / "config.ini"
    legacy.write_bytes(b"not-a-setting: nothing\n")  # a legacy file: converted with every key
    store = sweep.IniStore(str(legacy))
    assert {s: tuple(store.cfg[s]) for s in store.cfg.sections()} == facts.STORE_SETTINGS
    probes = ["my_password", "ENABLE_2", "xpasw", "user", "ftp_proto"]
    for section, keys in facts.STORE_SETTINGS.items():
        for key in (*keys, *probes):
            store.set(section, key, "value")
            scrambled = store.cfg[section][key.lower()].startswith(sweep.ENC_PREFIX)
            assert scrambled == facts.is_secret(key), (section, key)


def test_report_file_prefix_is_the_analysis(tmp_path):
    folder = tmp_path / "RUN7"
    folder.mkdir()
    (folder / "D_AP-1.log").write_text(HEADER, encoding="utf-8")
    _, report = load_analysis().analyze_logs(str(folder))
    assert os.path.basename(report) == f"{facts.REPORT_PREFIX}RUN7.log"
