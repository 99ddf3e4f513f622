"""Runs against misbehaving devices end, and their results account for every AP selected: the
command line's results files, short reasons and flash-check summary, end to end."""

from __future__ import annotations

import json
from pathlib import Path

import pytest

from airtrace.lab import Fault, LabSetup
from airtrace.lab import faults as f
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import airtrace

OK = ("ok", "")
NOT_CHECKED = "not checked"

# Seed 21 with 12 APs: every position but 6 has a flash-check model. Fault -> (status, reason).
QUICK_FAULTS = {
    0: (Fault(f.CLOSED_PORT), ("failed", "port closed")),
    1: (Fault(f.REFUSED_LOGIN), ("failed", "authentication failed")),
    2: (Fault(f.REFUSED_ENABLE), ("failed", "enable refused (check [AP] ap_enable)")),
    5: (Fault(f.DROP_DURING_COPY), OK),  # the flash check copies nothing
    7: (Fault(f.BAD_BYTES), OK),
    8: (Fault(f.SLOW_OUTPUT, seconds=1.0), OK),
}
# A device that stops answering is given up on when netmiko's read timeouts run out (minutes).
SLOW_FAULTS = {
    3: (Fault(f.HANG, on="show boot"), ("failed", "timed out")),
    4: (Fault(f.DROP), ("failed", "session closed by device")),
}


def _lab(lab_factory, matrix):
    return lab_factory(
        LabSetup(aps=12, seed=21, faults={pos: fault for pos, (fault, _) in matrix.items()})
    )


def _results(stdout: str) -> tuple[Path, dict]:
    # The last results printed: an image download's first pass prints its own before.
    path = Path(stdout.rsplit("results: ", 1)[1].split()[0])
    return path.parent, json.loads(path.read_text(encoding="utf-8"))


def _summary_counts(stdout: str) -> tuple[dict[str, int], int]:
    """The summary table's rows (group -> count) and its total."""
    table = stdout[stdout.index("Flash check summary") :].split("Report:", 1)[0]
    rows = {}
    for line in table.splitlines():
        if "│" in line:
            group, count = (cell.strip() for cell in line.split("│"))
            rows[group] = int(count)
    return rows, rows.pop("total")


def _check_flash_run(lab, matrix, done) -> dict:
    assert done.returncode == 3, done.stdout + done.stderr
    _, results = _results(done.stdout)
    selected = [ap for ap in lab.aps if ap.position != 6]
    assert [r["address"] for r in results["aps"]] == [ap.ip for ap in selected]
    for record, ap in zip(results["aps"], selected, strict=True):
        expected = matrix.get(ap.position, (None, OK))[1]
        assert (record["status"], record["reason"]) == expected, (ap.fault, record)
        if record["status"] == "ok":
            assert record["group"] != NOT_CHECKED and record["log"] == f"AP_{ap.name}.log"
        else:
            assert record["group"] == NOT_CHECKED  # whatever a partial log holds
            assert record["detail"].startswith("Fail: ")
        assert record["started"] and record["finished"]
    counts, total = _summary_counts(done.stdout)
    assert total == sum(counts.values()) == len(selected)
    assert counts[NOT_CHECKED] == sum(1 for r in results["aps"] if r["status"] != "ok")
    return results


def test_flash_check_of_quickly_failing_devices(lab_factory, tmp_path):
    lab = _lab(lab_factory, QUICK_FAULTS)
    write_config_ini(lab.config_values(), tmp_path)
    done = airtrace(tmp_path, "flash-check", timeout=300)
    _check_flash_run(lab, QUICK_FAULTS, done)
    assert "Please ensure you pass the 'secret'" not in done.stdout
    log = (tmp_path / "airtrace.log").read_text(encoding="utf-8")
    assert "Please ensure you pass the 'secret' argument to ConnectHandler." in log  # full text


@pytest.mark.slow
def test_flash_check_of_every_kind_of_fault_ends_with_every_ap_accounted(lab_factory, tmp_path):
    matrix = {**QUICK_FAULTS, **SLOW_FAULTS}
    lab = _lab(lab_factory, matrix)
    write_config_ini(lab.config_values(), tmp_path)
    done = airtrace(tmp_path, "flash-check", timeout=900)
    results = _check_flash_run(lab, matrix, done)
    hung = lab.aps[3]
    waiting = [line for line in done.stdout.splitlines() if "still waiting on" in line]
    assert any(f"{hung.name} ({hung.ip})" in line for line in waiting)  # the stuck AP is named

    # Again only the APs that failed, with a command list that the hung AP answers.
    commands = tmp_path / "version.txt"
    commands.write_text("show version\n", encoding="utf-8")
    run1 = results["run"]["folder"]
    again = airtrace(tmp_path, "poll", "--commands", commands, "--retry", run1, timeout=600)
    assert again.returncode == 3, again.stdout + again.stderr
    run2, retried = _results(again.stdout)
    assert str(run2) != run1
    failed = [r["address"] for r in results["aps"] if r["status"] != "ok"]
    assert [r["address"] for r in retried["aps"]] == failed
    assert [r["status"] for r in retried["aps"]] == ["failed"] * 3 + ["ok", "failed"]


@pytest.mark.slow
def test_image_download_to_a_device_that_drops_the_copy_ends(lab_factory, tmp_path):
    # C9120 (ap1g7), then two C9136 (ap1g6b), the last of which drops the session in the copy.
    lab = lab_factory(LabSetup(aps=3, seed=3, faults={2: Fault(f.DROP_DURING_COPY)}))
    values = lab.config_values()
    ap1g6b = "/images/ap1g6b-k9w8.17.12.4.213.tar"
    write_config_ini({**values, "FTP": {**values["FTP"], "ftp_path": ap1g6b}}, tmp_path)
    done = airtrace(tmp_path, "image-download", "--yes", timeout=120)
    assert done.returncode == 3, done.stdout + done.stderr
    _, results = _results(done.stdout)
    assert [(r["status"], r["reason"]) for r in results["aps"]] == [
        ("not_polled", "image family ap1g6b, AP runs ap1g7"),
        ("ok", ""),
        ("failed", "session closed by device"),
    ]
