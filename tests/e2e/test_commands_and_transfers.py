"""Image downloads, confirmed commands and waits, through real sessions to lab APs."""

from __future__ import annotations

import os

from airtrace.lab import LabSetup

MASK = "********"


def _log_of(engine, row, device="AP"):
    return open(os.path.join(engine.data_dir, f"{device}_{row.name}.log"), encoding="utf-8").read()


def test_sftp_image_download_answers_the_prompts_and_masks_the_password(lab_factory, lab_engine):
    lab = lab_factory(LabSetup(aps=3, seed=3))
    engine, recorder = lab_engine(lab)
    rows = engine.fetch_full_ap_list()
    results = engine.run_ap_poller(rows, "AP", [], "AP Image Download")
    assert [status for _, _, status in results] == ["Success"] * len(rows)
    password = lab.file_server.password
    for row in rows:
        text = _log_of(engine, row)
        assert f"ip sftp password {MASK}" in text and password not in text
        assert "copy sftp://" in text
        result = text.split("[IMAGE DOWNLOAD] Result: ", 1)[1].split("\n", 1)[0]
        assert result  # the last line of the transfer
    assert not any(password in line for line in recorder.lines)


def test_tftp_download_confirmed_command_and_wait(lab_factory, lab_engine):
    lab = lab_factory(LabSetup(aps=2, seed=3))
    engine, _ = lab_engine(lab)
    engine.ini.set("FTP", "ftp_proto", "TFTP")
    [tftp_copy] = engine._build_image_download_cmd()
    assert tftp_copy.startswith("copy tftp://")
    rows = engine.fetch_full_ap_list()
    commands = [tftp_copy, "sleep_1", "%clear capwap private-config%", "show boot"]
    results = engine.run_ap_poller(rows, "AP", commands, "AP Custom Cmd List")
    assert [status for _, _, status in results] == ["Success"] * len(rows)
    text = _log_of(engine, rows[0])
    assert "\n<cmd string='sleep_1'>\n\t[SLEEP] 1 seconds delay\n" in text
    assert "\n<cmd string='clear capwap private-config'>\n\tclear capwap private-config\n" in text
    assert "CAPWAP private configuration cleared." in text
    assert "BOOT path-list:" in text
