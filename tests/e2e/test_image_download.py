"""Image downloads against the lab: the image goes only to the APs of its image family, a dry run
contacts no AP, and without a terminal nothing starts unless --yes says so."""

from __future__ import annotations

import json
import os
import pty
import subprocess
from pathlib import Path

import pytest

from airtrace.lab import Fault, LabSetup
from airtrace.lab import faults as f
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import airtrace, airtrace_argv, airtrace_env

MASK = "********"
# Six APs: C9130 (ap1g6a) at 0, 2 and 5, C9136 (ap1g6b) at 1; model group 9130/9136 mixes them.
MIXED = LabSetup(aps=6, seed=4)
GROUP = ("--model-group", "9130/9136")
MISMATCH = "image family ap1g6a, AP runs ap1g6b"
# The command-line tests' lab: C9130 (ap1g6a) at 2 and 3, the SSH port of 3 closed.
UNREACHABLE = LabSetup(aps=12, seed=4, faults={3: Fault(f.CLOSED_PORT)})


@pytest.fixture(scope="module")
def lab(lab_factory):
    return lab_factory(MIXED)


@pytest.fixture
def workdir(lab, tmp_path):
    write_config_ini(lab.config_values(), tmp_path)  # the image: images/ap1g6a-k9w8...tar
    return tmp_path


def _results(stdout: str) -> tuple[Path, dict]:
    """The run folder and results of the image download itself (the last results printed; a
    first pass prints its own before)."""
    path = Path(stdout.rsplit("results: ", 1)[1].split()[0])
    return path.parent, json.loads(path.read_text(encoding="utf-8"))


def _ap_logs(workdir: Path) -> list[Path]:
    return sorted((workdir / "data").rglob("*.log"))


def _command_lines(workdir: Path, address: str) -> list[str]:
    """The commands airtrace.log shows sent to the AP at `address`."""
    log = (workdir / "airtrace.log").read_text(encoding="utf-8")
    return [line for line in log.splitlines() if f"| {address} " in line]


def test_a_model_group_mixing_families_copies_only_to_the_images_family(lab, workdir):
    c9130 = [lab.aps[p] for p in (0, 2, 5)]
    c9136 = lab.aps[1]
    done = airtrace(workdir, "image-download", *GROUP, "--yes", timeout=180)
    assert done.returncode == 3, done.stdout + done.stderr
    assert "first pass" in done.stdout
    run, results = _results(done.stdout)
    by_name = {r["name"]: r for r in results["aps"]}
    assert [r["name"] for r in results["aps"]] == [lab.aps[p].name for p in (0, 1, 2, 5)]
    assert all(by_name[ap.name]["status"] == "ok" for ap in c9130)
    assert (by_name[c9136.name]["status"], by_name[c9136.name]["reason"]) == (
        "not_polled",
        MISMATCH,
    )
    # The AP of the other family was asked for its show version only, never sent the copy.
    assert by_name[c9136.name]["log"] == f"family_check/AP_{c9136.name}.log"
    assert [line.rsplit(" | ", 1)[1] for line in _command_lines(workdir, c9136.ip)] == [
        "show version"
    ]
    assert not (run / f"AP_{c9136.name}.log").exists()
    for ap in c9130:
        text = (run / f"AP_{ap.name}.log").read_text(encoding="utf-8")
        assert "copy sftp://" in text and f"ip sftp password {MASK}" in text
    password = lab.file_server.password
    assert password not in done.stdout + (workdir / "airtrace.log").read_text(encoding="utf-8")

    # Again, within --max-age: the families come from that run's logs, and a dry run shows
    # the same decisions without contacting an AP.
    logs = _ap_logs(workdir)
    sent = {ap.ip: len(_command_lines(workdir, ap.ip)) for ap in lab.aps}
    dry = airtrace(workdir, "image-download", *GROUP, "--dry-run", timeout=120)
    assert dry.returncode == 0, dry.stdout + dry.stderr
    assert f"{c9136.name} ({c9136.ip}) C9136I-B: not sent the image: {MISMATCH}" in dry.stdout
    assert all(f"{ap.name} ({ap.ip}) {ap.model}: copy (runs ap1g6a)" in dry.stdout for ap in c9130)
    assert f"ip sftp password {MASK}" in dry.stdout and password not in dry.stdout
    assert _ap_logs(workdir) == logs
    assert {ap.ip: len(_command_lines(workdir, ap.ip)) for ap in lab.aps} == sent

    again = airtrace(workdir, "image-download", *GROUP, "--yes", "--workers", "1", timeout=180)
    assert again.returncode == 3, again.stdout + again.stderr
    assert "first pass" not in again.stdout
    _, results = _results(again.stdout)
    set_aside = [r for r in results["aps"] if r["status"] != "ok"]
    assert [(r["name"], r["reason"]) for r in set_aside] == [(c9136.name, MISMATCH)]
    assert str(run / "family_check") in set_aside[0]["detail"]
    assert len(_command_lines(workdir, c9136.ip)) == sent[c9136.ip]


def test_a_dry_run_makes_no_session(lab, workdir):
    listed = workdir / "aps.txt"
    listed.write_text("".join(f"{ap.ip} {ap.model}\n" for ap in lab.aps[:2]), encoding="utf-8")
    done = airtrace(workdir, "image-download", "--from-list", listed, "--dry-run", timeout=60)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.count("family not known yet") == 2
    server = lab.file_server
    file_name = server.image_path.rsplit("/", 1)[-1]
    assert [line.strip() for line in done.stdout.splitlines() if "sftp" in line] == [
        f"ip sftp username {server.user}",
        f"ip sftp password {MASK}",
        f"copy sftp://{server.address}/{server.image_path} flash:{file_name}",
    ]
    assert server.password not in done.stdout
    assert _ap_logs(workdir) == []
    log = workdir / "airtrace.log"
    assert "Connecting" not in (log.read_text(encoding="utf-8") if log.exists() else "")
    assert not list((workdir / "data").rglob("results.json"))


def test_without_a_terminal_only_yes_lets_it_start(workdir):
    done = airtrace(workdir, "image-download", *GROUP, timeout=60)
    assert done.returncode == 2
    assert done.stderr.strip().splitlines() == [
        "airtrace: image-download asks before it copies, and there is no terminal to ask: give "
        "--yes to copy without asking, or --dry-run to see what it would do"
    ]
    assert not (workdir / "data").exists() and not (workdir / "airtrace.log").exists()


@pytest.mark.parametrize(
    ("path", "args", "message"),
    [
        ("/images/firmware.tar", [], "does not begin with an image family"),
        ("/images/ap1g6a-k9w8.tar", ["--image-family", "ap1g6b"], "is of image family ap1g6a"),
        ("/images/", [], "[FTP] ftp_path names no image file"),
    ],
)
def test_an_image_without_a_clear_family_is_refused(lab, tmp_path, path, args, message):
    values = lab.config_values()
    write_config_ini({**values, "FTP": {**values["FTP"], "ftp_path": path}}, tmp_path)
    listed = tmp_path / "aps.txt"
    listed.write_text(f"{lab.aps[0].ip} {lab.aps[0].model}\n", encoding="utf-8")
    done = airtrace(tmp_path, "image-download", "--from-list", listed, "--yes", *args, timeout=60)
    assert done.returncode in (1, 2) and message in done.stderr, done.stdout + done.stderr
    assert _ap_logs(tmp_path) == []


def _listed(workdir: Path, aps) -> Path:
    listed = workdir / "listed.txt"
    listed.write_text("".join(f"{ap.ip} {ap.model}\n" for ap in aps), encoding="utf-8")
    return listed


def test_an_ap_whose_family_cannot_be_read_is_not_sent_the_copy(lab_factory, tmp_path):
    lab = lab_factory(UNREACHABLE)
    write_config_ini(lab.config_values(), tmp_path)
    listed = _listed(tmp_path, lab.aps[2:4])
    done = airtrace(tmp_path, "image-download", "--from-list", listed, "--yes", timeout=120)
    assert done.returncode == 3, done.stdout + done.stderr
    _, results = _results(done.stdout)
    assert [(r["status"], r["reason"]) for r in results["aps"]] == [
        ("ok", ""),
        ("not_polled", "image family ap1g6a, AP family not read: port closed"),
    ]

    # A run control that stops the first pass ends the command: nothing is copied, and every
    # AP is in the run's results.
    args = ("--from-list", listed, "--yes", "--max-failures", "1", "--max-age", "0")
    stopped = airtrace(tmp_path, "image-download", *args, timeout=120)
    assert stopped.returncode == 3, stopped.stdout + stopped.stderr
    run, results = _results(stopped.stdout)
    assert run.name.startswith("RUN")  # not the first pass's own folder
    assert [(r["status"], r["reason"]) for r in results["aps"]] == [
        ("not_polled", "stopped after 1 failures")
    ] * 2
    assert list(run.glob("*.log")) == []


@pytest.mark.parametrize(("answer", "copied"), [("n", False), ("y", True)])
def test_at_a_terminal_the_copy_waits_for_a_yes(lab, workdir, answer, copied):
    listed = _listed(workdir, lab.aps[:1])
    main, terminal = pty.openpty()
    try:
        os.write(main, f"{answer}\n".encode())  # waits in the terminal until it is read
        done = subprocess.run(
            airtrace_argv(workdir, "image-download", "--from-list", listed),
            stdin=terminal,
            capture_output=True,
            text=True,
            timeout=120,
            env=airtrace_env(),
        )
    finally:
        os.close(main)
        os.close(terminal)
    assert "Copy ap1g6a-k9w8.17.12.4.213.tar (image family ap1g6a) to 1 APs?" in done.stderr
    copies = [p for p in _ap_logs(workdir) if "copy sftp://" in p.read_text(encoding="utf-8")]
    if copied:
        assert done.returncode == 0, done.stdout + done.stderr
        assert len(copies) == 1
    else:
        assert done.returncode == 1
        assert "not confirmed: nothing was copied" in done.stderr
        assert copies == []
