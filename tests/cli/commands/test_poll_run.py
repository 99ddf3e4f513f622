"""The records of a poll: one for every AP the run was asked to poll, whether the engine reported
it, started it and never reported it, or never started it."""

from __future__ import annotations

import re
from dataclasses import asdict
from types import SimpleNamespace

from airtrace.cli.commands.poll_run import build_records
from airtrace.cli.host.context import Context
from airtrace.cli.services.run_status import RunStatus
from tests.oracles.safe_filename import safe_filename

ISO = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d")
ROWS = [
    SimpleNamespace(name="AP/0 east", ip="10.1.0.1", model="C9130AXI-B", site_tag="HQ-1"),
    SimpleNamespace(name="AP-1", ip="10.1.0.2", model="C9130AXI-B", site_tag=""),
    SimpleNamespace(name="AP-2", ip="10.1.0.3", model="C9120AXI-E", site_tag="HQ-2"),
    SimpleNamespace(name="AP-3", ip="10.1.0.4", model="C9136I-B"),  # a row without a site tag
]


def test_every_selected_ap_has_a_record_also_those_the_engine_never_reported(tmp_path):
    folder = tmp_path / "RUN1"
    folder.mkdir()
    (folder / f"AP_{safe_filename('AP/0 east')}.log").write_text("[AP] session\n")
    status = RunStatus(ROWS, reason_of=lambda ip, text: "" if text == "Success" else "timed out")
    for position in (1, 2, 3):  # the engine started the first three; AP-3 never began
        status.on_log(f"[AP] ({position}) Connecting {ROWS[position - 1].ip} ...")
    status.on_ap_update(0, "10.1.0.1", "C9130AXI-B-2", "Success", "AP/0 east")
    status.on_ap_update(1, "10.1.0.2", "", "Fail: timed out after 30 s", "AP-1")

    records = build_records(Context(tmp_path), status, "AP", str(folder), "interrupted")

    assert {record.controller for record in records} == {""}  # a fleet's combined run sets it
    shown = [
        {k: v for k, v in asdict(record).items() if k not in ("started", "finished", "controller")}
        for record in records
    ]
    assert shown == [
        {
            "name": "AP/0 east",
            "address": "10.1.0.1",
            "model": "C9130AXI-B-2",  # as the AP itself reported it
            "site_tag": "HQ-1",
            "status": "ok",
            "reason": "",
            "detail": "Success",
            "log": "AP_AP_0_east.log",
            "group": "",
        },
        {
            "name": "AP-1",
            "address": "10.1.0.2",
            "model": "C9130AXI-B",  # the AP said nothing: the controller's word stands
            "site_tag": "",
            "status": "failed",
            "reason": "timed out",
            "detail": "Fail: timed out after 30 s",
            "log": "",  # no log was written
            "group": "",
        },
        {
            "name": "AP-2",
            "address": "10.1.0.3",
            "model": "C9120AXI-E",
            "site_tag": "HQ-2",
            "status": "not_polled",
            "reason": "interrupted",
            "detail": "",
            "log": "",
            "group": "",
        },
        {
            "name": "AP-3",
            "address": "10.1.0.4",
            "model": "C9136I-B",
            "site_tag": "",
            "status": "not_polled",
            "reason": "interrupted",
            "detail": "",
            "log": "",
            "group": "",
        },
    ]
    # Started when the engine began the AP; finished when it reported it.
    assert [bool(ISO.fullmatch(r.started)) for r in records] == [True, True, True, False]
    assert [bool(ISO.fullmatch(r.finished)) for r in records] == [True, True, False, False]
