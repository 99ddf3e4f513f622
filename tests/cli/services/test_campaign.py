"""A campaign from the run history: the runs of the last check found, their APs merged into one
verdict each, two runs compared, and a check set against its controller's earlier ones; all on
real histories recorded as the commands record them."""

from __future__ import annotations

import os

import pytest

from airtrace.cli.services import campaign, history
from airtrace.cli.services.results import RunInfo
from airtrace.errors import UserError

SWAP = "Recover with image partition swap"
DEVSHELL = "Recover with devshell"
BACKUP = "Safe state but AP has buggy image in the backup partition"
OK = "no action needed"
UNCHECKED = "not checked"
WLC = "10.0.0.5"


def address(ap):
    return f"10.1.0.{ord(ap[0])}"


def record(workdir, name, started, aps, controller=WLC, selection="all 4 APs", profile=""):
    """A run folder data/2026/12/<name> (of the controller profile `profile`, when given) with
    one log per AP that has a serial number, recorded. `aps`: (name, serial or "", verdict[,
    reason]) per AP."""
    base = workdir / "controllers" / profile if profile else workdir
    folder = base / "data" / "2026" / "12" / name
    folder.mkdir(parents=True)
    rows = []
    for ap, serial, group, *reason in aps:
        log = ""
        if serial:
            log = f"AP_{ap}.log"
            (folder / log).write_text(
                f"<run timestamp='2026-12-01T10:00:00' device='AP' hostname='{ap}' "
                f"model='C9130AXI-B' version='17.12.4.213' Ip='{address(ap)}' "
                f"SN='{serial}'>\n",
                encoding="utf-8",
            )
        rows.append(
            {
                "name": ap,
                "address": address(ap),
                "model": "C9130AXI-B",
                "site_tag": "site-hq",
                "status": "failed" if group == UNCHECKED else "ok",
                "reason": reason[0] if reason else "",
                "log": log,
                "group": group,
            }
        )
    run = RunInfo(str(folder), controller, "airtrace flash-check", started, selection=selection)
    history.record_run(workdir, str(folder), run, rows)
    return f"{profile}/2026/12/{name}" if profile else f"2026/12/{name}"


def test_the_last_check_and_its_retries_merge_into_one_verdict_per_ap(tmp_path):
    older = record(tmp_path, "01/RUN1", "2026-12-01T10:00:00+01:00", [("A", "SA", SWAP)])
    check = record(
        tmp_path,
        "08/RUN1",
        "2026-12-08T10:00:00+01:00",
        [
            ("A", "SA", OK),
            ("B", "SB", UNCHECKED, "timeout"),
            ("C", "", UNCHECKED, "refused"),
            ("D", "SD", SWAP),
        ],
    )
    other = record(
        tmp_path,
        "08/RUN2",
        "2026-12-08T11:00:00+01:00",
        [("A", "SA", SWAP)],
        "10.0.0.9",
        selection="retry of data/2026/12/07/RUN1: 1 of its 9 APs",
    )
    retry = record(
        tmp_path,
        "08/RUN3",
        "2026-12-08T12:00:00+01:00",
        # D unreachable now: no log, so no serial number; its name and address tell it.
        [("B", "SB", DEVSHELL), ("C", "", UNCHECKED, "auth failed"), ("D", "", UNCHECKED)],
        selection="retry of data/2026/12/08/RUN1: 2 of its 3 APs",
    )
    # A later failed poll of A leaves A's verdict as it was.
    again = record(
        tmp_path,
        "08/RUN4",
        "2026-12-08T13:00:00+01:00",
        [("A", "SA", UNCHECKED, "timeout")],
        selection="retry of data/2026/12/08/RUN3: 1 of its 2 APs",
    )

    names = campaign.default_runs(tmp_path)
    assert names == [check, retry, again]  # the other controller's retry is left out
    merged = campaign.merge(campaign.load_runs(tmp_path, names))
    shown = [(ap["name"], ap["group"], ap["reason"], ap["run"]) for ap in merged]
    assert shown == [
        ("A", OK, "", check),
        ("B", DEVSHELL, "", retry),
        ("C", UNCHECKED, "auth failed", retry),  # no verdict anywhere: its latest record
        ("D", SWAP, "", check),
    ]
    assert [ap["ap_key"] for ap in merged] == ["sn:SA", "sn:SB", "na:C@10.1.0.67", "sn:SD"]

    # Runs given by hand, also out of order: the latest start still wins.
    merged = campaign.merge(campaign.load_runs(tmp_path, [check, older, other]))
    assert [(ap["name"], ap["group"], ap["run"]) for ap in merged] == [
        ("A", SWAP, other),
        ("B", UNCHECKED, check),
        ("C", UNCHECKED, check),
        ("D", SWAP, check),
    ]


def test_every_ap_list_named_comes_from_a_run_that_gave_a_verdict_and_still_exists(tmp_path):
    check = record(
        tmp_path, "08/RUN1", "2026-12-08T10:00:00+01:00", [("A", "SA", SWAP), ("B", "SB", SWAP)]
    )
    retry = record(tmp_path, "08/RUN2", "2026-12-08T11:00:00+01:00", [("B", "SB", SWAP)])
    for run in (check, retry):
        swap_list = tmp_path / "data" / run / "ap_list_recover_with_image_partition_swap.txt"
        swap_list.write_text("10.1.0.1 C9130AXI-B\n")
    os.unlink(tmp_path / "data" / retry / "ap_list_recover_with_image_partition_swap.txt")
    runs = campaign.load_runs(tmp_path, [check, retry])
    lists = campaign.group_lists(tmp_path, runs, campaign.merge(runs))
    assert lists == {
        SWAP: [os.path.join("data", check, "ap_list_recover_with_image_partition_swap.txt")]
    }


def test_diff_names_each_kind_of_change_by_the_aps_identity(tmp_path):
    before = record(
        tmp_path,
        "01/RUN1",
        "2026-12-01T10:00:00+01:00",
        [
            ("A", "SA", SWAP),
            ("B", "SB", OK),
            ("C", "SC", DEVSHELL),
            ("D", "SD", OK),
            ("E", "SE", OK),
            ("F", "SF", BACKUP),
            ("G", "SG", UNCHECKED),
            ("I", "SI", OK),
        ],
    )
    after = record(
        tmp_path,
        "08/RUN1",
        "2026-12-08T10:00:00+01:00",
        [
            ("A-renamed", "SA", OK),  # the serial number follows it
            ("B", "SB", SWAP),
            ("C", "SC", BACKUP),
            ("D", "SD", UNCHECKED, "timeout"),
            ("F", "SF", BACKUP),
            ("G", "SG", SWAP),
            ("H", "SH", OK),
            ("I", "", UNCHECKED, "connection refused"),  # unreachable: no serial number
        ],
    )
    found = campaign.diff(*campaign.load_runs(tmp_path, [before, after]))
    assert [(c.kind, c.name, c.before, c.after, c.reason) for c in found.changes] == [
        ("newly susceptible", "B", OK, SWAP, ""),
        ("newly susceptible", "G", UNCHECKED, SWAP, ""),
        ("recovered", "A-renamed", SWAP, OK, ""),
        ("changed group", "C", DEVSHELL, BACKUP, ""),
        ("newly not checked", "D", OK, UNCHECKED, "timeout"),
        ("newly not checked", "I", OK, UNCHECKED, "connection refused"),
        ("added", "H", "", OK, ""),
        ("gone", "E", OK, "", ""),
    ]
    assert found.counts() == dict.fromkeys(campaign.CHANGES, 1) | {
        "newly susceptible": 2,
        "newly not checked": 2,
    }
    assert found.changes[5].ap_key == "sn:SI"
    same = campaign.diff(*campaign.load_runs(tmp_path, [after, after]))
    assert same.changes == []


def test_a_check_is_set_against_its_controllers_previous_one(tmp_path):
    first = record(tmp_path, "01/RUN1", "2026-12-01T10:00:00+01:00", [("A", "SA", SWAP)])
    record(tmp_path, "02/RUN1", "2026-12-02T10:00:00+01:00", [("A", "SA", OK)], "10.0.0.9")
    second = record(
        tmp_path, "08/RUN1", "2026-12-08T10:00:00+01:00", [("A", "SA", OK), ("B", "SB", SWAP)]
    )
    folder = str(tmp_path / "data" / second)

    since = campaign.since_last_check(tmp_path, folder, WLC)
    assert since is not None and since.previous is not None
    assert (since.previous.name, since.previous.susceptible, since.current.susceptible) == (
        first,
        1,
        1,
    )
    assert {k: n for k, n in since.changes.items() if n} == {"recovered": 1, "added": 1}
    assert [c.name for c in since.trend] == [first, second]

    alone = campaign.since_last_check(tmp_path, str(tmp_path / "data" / first), WLC)
    assert alone is not None and alone.previous is None and len(alone.trend) == 1
    assert campaign.since_last_check(tmp_path, str(tmp_path / "elsewhere"), WLC) is None


def test_a_damaged_history_leaves_the_comparison_out(tmp_path):
    second = record(tmp_path, "08/RUN1", "2026-12-08T10:00:00+01:00", [("A", "SA", OK)])
    (tmp_path / "data" / "history.sqlite").write_bytes(b"\x00damaged\x00" * 500)
    for suffix in ("-wal", "-shm"):
        if os.path.exists(tmp_path / "data" / f"history.sqlite{suffix}"):
            os.unlink(tmp_path / "data" / f"history.sqlite{suffix}")
    assert campaign.since_last_check(tmp_path, str(tmp_path / "data" / second), WLC) is None


@pytest.mark.parametrize("recorded", [False, True], ids=["empty", "no flash check"])
def test_no_flash_check_in_the_history_is_told_with_the_next_step(tmp_path, recorded):
    if recorded:
        record(tmp_path, "08/RUN1", "2026-12-08T10:00:00+01:00", [("A", "SA", "")])
    with pytest.raises(UserError, match="airtrace flash-check"):
        campaign.default_runs(tmp_path)
    with pytest.raises(UserError, match="airtrace runs"):
        campaign.load_runs(tmp_path, ["2026/01/01/RUN9"])
    if recorded:
        polled = campaign.load_runs(tmp_path, ["2026/12/08/RUN1"])
        with pytest.raises(UserError, match="not a flash check .'airtrace analyze data/2026"):
            campaign.require_verdicts(polled)


def test_the_last_check_is_that_of_the_controller_the_command_works_on(tmp_path):
    own = record(tmp_path, "08/RUN1", "2026-12-08T10:00:00+01:00", [("A", "SA", OK)])
    theirs = record(
        tmp_path, "09/RUN1", "2026-12-09T10:00:00+01:00", [("B", "SB", SWAP)], profile="wlc2"
    )
    assert campaign.default_runs(tmp_path) == [own]
    assert campaign.default_runs(tmp_path, "wlc2") == [theirs]
    with pytest.raises(UserError, match="of controller wlc3 .* 'airtrace --controller wlc3 flash"):
        campaign.default_runs(tmp_path, "wlc3")


def test_the_trend_holds_the_latest_checks_up_to_the_one_shown(tmp_path):
    names = [
        record(tmp_path, f"{day:02d}/RUN1", f"2026-12-{day:02d}T10:00:00+01:00", [("A", "SA", OK)])
        for day in range(1, 16)
    ]
    since = campaign.since_last_check(tmp_path, str(tmp_path / "data" / names[13]), WLC)
    assert since is not None
    assert [c.name for c in since.trend] == names[2:14]  # twelve, ending with the one shown
    assert since.previous is not None and since.previous.name == names[12]
