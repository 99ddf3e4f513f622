"""Polling again without a new inventory: --retry of a run, --from-list of a list file, --ap."""

from __future__ import annotations

import json
from pathlib import Path

import pytest

from airtrace.cli.services.ap_sources import retry
from airtrace.cli.services.results import ApRecord, RunInfo, write_results
from airtrace.errors import UserError
from airtrace.lab import Fault, LabSetup
from airtrace.lab import faults as f
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import airtrace

# Seed 21 gives flash-check models at positions 0 to 5; two of them refuse the poll.
FAULTS = {1: Fault(f.CLOSED_PORT), 4: Fault(f.REFUSED_LOGIN)}


@pytest.fixture(scope="module")
def lab(lab_factory):
    return lab_factory(LabSetup(aps=6, seed=21, faults=FAULTS))


@pytest.fixture(scope="module")
def first_run(lab, tmp_path_factory):
    """A working folder and the run folder of a flash check in it."""
    workdir = tmp_path_factory.mktemp("sources")
    write_config_ini(lab.config_values(), workdir)
    done = airtrace(workdir, "flash-check")
    assert done.returncode == 3, done.stdout + done.stderr
    return workdir, Path(done.stdout.split("results: ", 1)[1].split()[0]).parent


def results(folder: Path) -> dict:
    return json.loads((folder / "results.json").read_text(encoding="utf-8"))


def run_folders(workdir: Path) -> list[Path]:
    """The run folders in the order of their numbers."""
    return sorted((workdir / "data").glob("*/*/*/RUN*"), key=lambda p: (p.parent, int(p.name[3:])))


def test_retry_polls_exactly_the_failed_and_unpolled_aps_into_a_new_run(first_run, lab):
    workdir, run1 = first_run
    before = results(run1)
    assert [(r["name"], r["reason"]) for r in before["aps"] if r["status"] != "ok"] == [
        (lab.aps[1].name, "port closed"),
        (lab.aps[4].name, "authentication failed"),
    ]
    # A run cut short leaves APs not polled; --retry takes them as well.
    before["aps"][0]["status"] = "not_polled"
    (run1 / "results.json").write_text(json.dumps(before), encoding="utf-8")

    again = airtrace(workdir, "flash-check", "--retry", str(run1))
    assert again.returncode == 3, again.stdout + again.stderr
    run2 = Path(again.stdout.split("results: ", 1)[1].split()[0]).parent
    assert run2 != run1 and run2.parent == run1.parent
    after = results(run2)
    assert [r["name"] for r in after["aps"]] == [lab.aps[i].name for i in (0, 1, 4)]
    assert [r["status"] for r in after["aps"]] == ["ok", "failed", "failed"]
    assert after["run"]["selection"].startswith(f"retry of {run1}")
    assert after["run"]["command"] == f"airtrace --workdir {workdir} flash-check --retry {run1}"


def test_from_list_polls_the_aps_that_select_wrote(first_run, lab):
    workdir, _ = first_run
    tag = lab.aps[0].site_tag  # the APs at positions 0, 4 (it refuses the login) and 5
    selected = airtrace(workdir, "select", "--site-tag", tag)
    assert selected.returncode == 0, selected.stderr
    chosen = [lab.aps[i] for i in (0, 4, 5)]
    assert [ap.ip for ap in lab.aps if ap.site_tag == tag] == [ap.ip for ap in chosen]
    commands = workdir / "commands.txt"
    commands.write_text("show boot\n", encoding="utf-8")

    listed = workdir / "confd" / "ap_ip_list.txt"
    twice = listed.read_text(encoding="utf-8").splitlines(keepends=True)
    listed.write_text("".join(twice + twice[:1]), encoding="utf-8")  # one AP is polled once
    done = airtrace(workdir, "poll", "--commands", commands, "--from-list", listed)
    assert done.returncode == 3, done.stderr
    records = results(run_folders(workdir)[-1])["aps"]
    # names from the latest inventory, site tags from the list
    assert [(r["name"], r["address"], r["site_tag"], r["status"]) for r in records] == [
        (ap.name, ap.ip, tag, status)
        for ap, status in zip(chosen, ["ok", "failed", "ok"], strict=True)
    ]


def test_ap_names_and_addresses(first_run, lab):
    workdir, _ = first_run
    commands = workdir / "commands.txt"
    commands.write_text("show boot\n", encoding="utf-8")
    done = airtrace(
        workdir, "poll", "--commands", str(commands), "--ap", lab.aps[3].name, "--ap", lab.aps[0].ip
    )
    assert done.returncode == 0, done.stdout + done.stderr
    records = results(run_folders(workdir)[-1])["aps"]
    assert [(r["name"], r["status"], r["log"]) for r in records] == [
        (lab.aps[3].name, "ok", f"AP_{lab.aps[3].name}.log"),
        (lab.aps[0].name, "ok", f"AP_{lab.aps[0].name}.log"),
    ]


@pytest.mark.parametrize(
    ("args", "message"),
    [
        (["--ap", "NO-SUCH-AP"], "no AP named NO-SUCH-AP in the latest inventory"),
        (["--from-list", "empty.txt"], "empty.txt lists no AP"),
        (["--from-list", "bad.txt"], "bad.txt line 2 is not an AP line"),
        (["--from-list", "missing.txt"], "no AP list file: "),
        (["--retry", "confd"], "confd holds no results.json of an earlier run"),
        (["--from-list", "zero.txt"], "zero.txt line 1 is not an AP line"),
        (["--from-list", "escape.txt"], "escape.txt line 1 is not an AP line"),
        (["--retry", "shapeless"], '"run" is not an object'),
        (["--retry", "typed"], '"name" of ap is not a text'),
        (["--retry", "binary"], "is not a results file of airtrace"),
        (["--retry", "deep"], "is not a results file of airtrace"),
        (["--retry", "nowhere"], "'inf' is not an AP's IPv4 address"),
    ],
    ids=[
        "unknown-name",
        "empty-list",
        "bad-line",
        "missing-list",
        "no-results",
        "unspecified-address",
        "escape-in-tag",
        "wrong-shape",
        "wrong-type",
        "not-utf8",
        "deep-nesting",
        "not-an-address",
    ],
)
def test_a_source_that_gives_no_ap_polls_nothing(first_run, lab, args, message):
    workdir, _ = first_run
    (workdir / "empty.txt").write_text("\n", encoding="utf-8")
    (workdir / "bad.txt").write_text(f"{lab.aps[0].ip} C9130AXI-B\nnot-an-address C9130\n")
    (workdir / "zero.txt").write_text("0.0.0.0 C9130AXI-B\n")
    (workdir / "escape.txt").write_text(f"{lab.aps[0].ip} C9130AXI-B HQ\x1b[2J\n")
    record = {"name": "AP-1", "address": "inf", "model": "C9130AXI-B", "status": "failed"}
    run = dict.fromkeys(("folder", "controller", "command", "started"), "")
    for folder, content in {
        "shapeless": b'{"run": [], "aps": []}',
        "typed": json.dumps({"run": run, "aps": [{**record, "name": 1}]}).encode(),
        "binary": b'{"run": {}, "aps": [\xff]}',
        "deep": b"[" * 100_000,
        "nowhere": json.dumps({"run": run, "aps": [record]}).encode(),
    }.items():
        (workdir / folder).mkdir(exist_ok=True)
        (workdir / folder / "results.json").write_bytes(content)
    folders = run_folders(workdir)
    args = [args[0], str(workdir / args[1])] if args[0] != "--ap" else args
    done = airtrace(workdir, "image-download", "--yes", *args)
    assert done.returncode == 1, done.stdout + done.stderr
    assert message in done.stderr and len(done.stderr.strip().splitlines()) == 1
    assert run_folders(workdir) == folders


def test_retry_of_a_run_without_failures_and_conflicting_sources(first_run, lab):
    workdir, _ = first_run
    commands = workdir / "commands.txt"
    commands.write_text("show boot\n", encoding="utf-8")
    done = airtrace(workdir, "poll", "--commands", str(commands), "--ap", lab.aps[0].name)
    assert done.returncode == 0, done.stderr
    clean = run_folders(workdir)[-1]
    nothing = airtrace(workdir, "poll", "--commands", str(commands), "--retry", str(clean))
    assert nothing.returncode == 1
    assert f"nothing to retry: all 1 APs of {clean} succeeded" in nothing.stderr

    both = airtrace(workdir, "flash-check", "--retry", str(clean), "--ap", lab.aps[0].name)
    assert both.returncode == 2 and "not allowed with argument" in both.stderr


@pytest.mark.parametrize(
    ("profile", "retried"),
    [("wlc1", ["10.0.1.2"]), ("wlc2", ["10.0.2.1", "10.0.2.2"]), ("", None)],
    ids=["one controller", "another", "none of them"],
)
def test_a_retry_of_a_fleets_run_takes_the_aps_of_the_controller_it_polls(
    tmp_path, profile, retried
):
    records = [
        ApRecord(f"AP{c}{n}", f"10.0.{c}.{n}", "C9130AXI-B", status=status, controller=f"wlc{c}")
        for c, n, status in [(1, 1, "ok"), (1, 2, "failed"), (2, 1, "failed"), (2, 2, "not_polled")]
    ]
    write_results(tmp_path, RunInfo(str(tmp_path), "wlc1, wlc2", "fleet flash-check", ""), records)
    if retried is None:
        with pytest.raises(UserError, match="a run of the controllers wlc1, wlc2, not of this"):
            retry(tmp_path, profile)
        return
    listed, total = retry(tmp_path, profile)
    assert ([ap.ip for ap in listed], total) == (retried, 2)
