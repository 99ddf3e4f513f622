"""Controller operations over real SSH: netmiko against the lab's simulated controller."""

import os

import pytest

from airtrace.lab import LabSetup
from airtrace.lab.process.config_ini import write_config_ini


@pytest.fixture
def lab_engine(sweep, tmp_path, lab_factory):
    """make(setup) -> (lab, engine, log lines): an engine whose config.ini points at a new lab."""

    def make(setup):
        lab = lab_factory(setup)
        write_config_ini(lab.config_values(), tmp_path)
        lines = []
        return lab, sweep.SweepCore(log_cb=lines.append), lines

    return make


@pytest.mark.parametrize("layout", ["9800", "location-first"])
def test_inventory_lists_every_ap_in_both_table_layouts(sweep, lab_engine, layout):
    lab, engine, _ = lab_engine(LabSetup(aps=12, seed=5, summary_layout=layout))
    rows = engine.fetch_full_ap_list()
    assert [(r.name, r.ip, r.model) for r in rows] == [(a.name, a.ip, a.model) for a in lab.aps]
    with open(os.path.join(sweep.CONFD, "ap_ip_list_all.txt"), encoding="utf-8") as f:
        assert f.read() == "".join(f"{a.ip} {a.model} {a.name}\n" for a in lab.aps)


def test_site_tag_selection(lab_engine):
    lab, engine, _ = lab_engine(LabSetup(aps=12, seed=6))
    rows = engine.fetch_full_ap_list()
    tag = lab.aps[-1].site_tag
    chosen, total = engine.filter_by_site_tag(rows, tag)
    assert [r.name for r in chosen] == [a.name for a in lab.aps if a.site_tag == tag]
    assert total == len(lab.aps)
    with open(os.path.join(engine.data_dir, "aplist_tag.txt"), encoding="utf-8") as f:
        tag_file = f.read()
    assert tag_file.endswith("\n") and all(r.name in tag_file for r in chosen)


# Tags that are prefixes of other tags, and APs of one site whose names begin with another
# site's tag: each tag still selects exactly its own APs.
PREFIX_SHARING_SITES = (
    ("site-A", "site-A"),
    ("site-AB", "site-A"),
    ("default-site-tag", "LAB"),
    ("default-site-tag-fabric", "FAB"),
)


def test_site_tags_that_share_a_prefix_select_only_their_own_aps(lab_engine):
    lab, engine, _ = lab_engine(LabSetup(aps=16, seed=3, sites=PREFIX_SHARING_SITES))
    rows = engine.fetch_full_ap_list()
    for tag, _prefix in PREFIX_SHARING_SITES:
        expected = [a.name for a in lab.aps if a.site_tag == tag]
        assert expected, f"the fleet has no AP at {tag}"
        chosen, _ = engine.filter_by_site_tag(rows, tag)
        assert [r.name for r in chosen] == expected, tag


def test_command_run_with_a_wait_and_a_confirmed_reload(lab_engine):
    lab, engine, lines = lab_engine(LabSetup(aps=3, seed=7))
    path = engine.run_wlc_cmds(["show ap summary", "sleep_1", "%reload%"])
    assert os.path.basename(path) == f"{lab.setup.wlc_name}_outputs.txt"
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert text.startswith("<run timestamp='") and f"hostname='{lab.setup.wlc_name}'" in text
    assert all(a.name in text for a in lab.aps)
    assert "\n<cmd string='sleep_1'>\n\t[SLEEP] 1 seconds delay\n" in text
    assert "\n<cmd string='reload'>\n\treload\n" in text and "[confirm]" in text
    assert lines[-1] == f"[WLC] Done. Output: {path}"


def test_command_run_sends_the_sftp_password_and_shows_it_masked(sweep, lab_engine, monkeypatch):
    lab, engine, lines = lab_engine(LabSetup(aps=1, seed=8))
    command = f"ip sftp password {lab.setup.file_server.password}"
    sent = []
    connect = sweep.ConnectHandler

    def recording_connect(**params):
        conn = connect(**params)
        send_command = conn.send_command

        def record(cmd, *args, **kwargs):
            sent.append(cmd)
            return send_command(cmd, *args, **kwargs)

        conn.send_command = record
        return conn

    monkeypatch.setattr(sweep, "ConnectHandler", recording_connect)
    path = engine.run_wlc_cmds([command])
    assert command in sent
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert "\n<cmd string='ip sftp password ********'>\n\tip sftp password ********\n" in text
    assert "[WLC] Running: ip sftp password ********" in lines
    assert lab.setup.file_server.password not in text + "\n".join(lines)
