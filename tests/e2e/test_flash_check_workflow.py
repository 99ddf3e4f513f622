"""The flash-check workflow through the engine and the analysis, against the lab."""

from __future__ import annotations

import os
import re

import BootAudit
import pytest

from airtrace.cli.services.command_lists import FLASH_CHECK_COMMANDS
from airtrace.lab import LabSetup, recovery_group

RECOVERY = {
    1: "Recover with image partition swap",
    2: "Recover with devshell",
    3: "Safe state but AP has buggy image in the backup partition",
    4: "Image integrity check has failed for these APs",
}
FLASH_CHECK = "AP Flash Checker"


@pytest.fixture(scope="module")
def fleet_lab(lab_factory):
    return lab_factory(LabSetup(aps=36, seed=11))


def polled_by_flash_check(lab, prefixes):
    return [ap for ap in lab.aps if any(p in ap.model.upper() for p in prefixes)]


def test_flash_check_finds_the_groups_the_lab_states_imply(fleet_lab, lab_engine, sweep):
    engine, recorder = lab_engine(fleet_lab)
    engine.workflow = FLASH_CHECK
    rows = engine.fetch_full_ap_list()
    expected_aps = polled_by_flash_check(fleet_lab, sweep.QCA_PREFIXES)
    assert [(r.name, r.ip, r.model) for r in rows] == [
        (a.name, a.ip, a.model) for a in expected_aps
    ]
    assert len(rows) < len(fleet_lab.aps)  # the narrowing left some models out

    results = engine.run_ap_poller(rows, "AP", list(FLASH_CHECK_COMMANDS), FLASH_CHECK)

    assert results == [(a.ip, a.model, "Success") for a in expected_aps]
    assert (engine.success, engine.failed) == (len(rows), 0)
    assert recorder.progress[-1] == 100
    assert sorted(u[0] for u in recorder.updates) == list(range(len(rows)))

    records, report = BootAudit.analyze_logs(engine.data_dir)
    found = {r["ap_name"]: r["recovery"] for r in records}
    expected = {a.name: RECOVERY[g] for a in expected_aps if (g := recovery_group(a)) is not None}
    assert found == expected
    assert set(RECOVERY.values()) <= set(found.values())  # every group occurs in this fleet
    assert os.path.basename(report) == f"Status_check_results_{engine.run_id}.log"


def test_every_ap_log_has_the_run_header_and_one_block_per_command(fleet_lab, lab_engine):
    engine, _ = lab_engine(fleet_lab)
    engine.workflow = FLASH_CHECK
    rows = engine.fetch_full_ap_list()[:4]
    engine.run_ap_poller(rows, "D1", list(FLASH_CHECK_COMMANDS), FLASH_CHECK)
    header = re.compile(
        r"<run timestamp='\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?' device='D1' "
        r"hostname='(?P<name>[^']*)' model='(?P<model>[^']*)' version='(?P<version>[^']*)' "
        r"Ip='(?P<ip>[^']*)' SN='(?P<sn>[A-Za-z0-9]+)'>\n"
    )
    for row, ap in zip(rows, [fleet_lab.ap(r.name) for r in rows], strict=True):
        text = open(os.path.join(engine.data_dir, f"D1_{row.name}.log"), encoding="utf-8").read()
        match = header.match(text)
        assert match, text[:200]
        assert (match["name"], match["model"], match["ip"], match["sn"]) == (
            ap.name,
            ap.model,
            ap.ip,
            ap.serial,
        )
        assert match["version"] == ap.primary_image
        blocks = re.findall(r"\n<cmd string='([^']*)'>\n\t\1\n", text)
        assert blocks == FLASH_CHECK_COMMANDS


def test_selection_by_site_tag_and_by_model_group(fleet_lab, lab_engine):
    engine, _ = lab_engine(fleet_lab)
    rows = engine.fetch_full_ap_list()
    tag = fleet_lab.aps[0].site_tag
    chosen, total = engine.filter_by_site_tag(rows, tag)
    assert [r.name for r in chosen] == [a.name for a in fleet_lab.aps if a.site_tag == tag]
    assert total == len(fleet_lab.aps)
    assert all(r.site_tag == tag for r in chosen)

    by_model = engine.filter_by_model_group(rows, "Catalyst 9130/9136")
    assert [r.name for r in by_model] == [
        a.name for a in fleet_lab.aps if "9130" in a.model or "9136" in a.model
    ]
    path = engine.write_filtered_ap_list(chosen)
    lines = open(path, encoding="utf-8").read().splitlines()
    assert lines == [f"{r.ip} {r.model} {tag}" for r in chosen]
