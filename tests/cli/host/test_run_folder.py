"""No clutter: a command that only reads, or that fails before its poll, leaves no run folder;
one that did some work keeps its own, and nothing of another's is ever removed."""

from __future__ import annotations

import pytest

from airtrace.cli.host.run_folder import drop_if_unused
from airtrace.lab import LabSetup
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import airtrace


@pytest.fixture(scope="module")
def lab(lab_factory):
    return lab_factory(LabSetup(aps=4, seed=4))


def runs(workdir):
    return sorted(p.relative_to(workdir) for p in (workdir / "data").glob("*/*/*/RUN*"))


def test_reading_and_failing_commands_leave_no_run_folder(tmp_path, lab):
    write_config_ini(lab.config_values(), tmp_path)
    commands = tmp_path / "commands.txt"
    commands.write_text("show boot\n", encoding="utf-8")
    for args, code in [
        (["inventory", "--json"], 0),
        (["select", "--list-tags"], 0),
        (["select", "--site-tag", "no-such-tag"], 1),
        (["poll", "--commands", str(commands), "--site-tag", "no-such-tag"], 1),
        (["flash-check", "--model-group", "9999"], 1),
    ]:
        done = airtrace(tmp_path, *args)
        assert done.returncode == code, done.stdout + done.stderr
        assert not (tmp_path / "data").exists() or not any((tmp_path / "data").iterdir()), args
    assert (tmp_path / "confd" / "ap_ip_list_all.txt").is_file()  # the current list stays

    done = airtrace(tmp_path, "select", "--site-tag", lab.aps[0].site_tag)
    assert done.returncode == 0, done.stderr
    (kept,) = runs(tmp_path)
    assert sorted(p.name for p in (tmp_path / kept).iterdir()) == [
        "ap_ip_list.txt",
        "ap_ip_list_all.txt",
        "aplist_tag.txt",
    ]
    assert airtrace(tmp_path, "inventory").returncode == 0
    assert runs(tmp_path) == [kept]  # the numbers go on from the folders that are there


def test_only_a_folder_of_the_engines_lists_goes(tmp_path):
    day = tmp_path / "data" / "2026" / "12" / "16"
    lists_only, with_log, with_other = day / "RUN1", day / "RUN2", day / "RUN3"
    for folder, names in [
        (lists_only, ["ap_ip_list_all.txt", "aplist_tag.txt"]),
        (with_log, ["ap_ip_list_all.txt", "AP_A-AP0001.log"]),
        (with_other, ["ap_ip_list.txt", "notes.txt"]),
    ]:
        folder.mkdir(parents=True)
        for name in names:
            (folder / name).write_text("x", encoding="utf-8")
    assert drop_if_unused(lists_only) and not lists_only.exists()
    assert not drop_if_unused(with_log) and len(list(with_log.iterdir())) == 2
    assert not drop_if_unused(with_other) and len(list(with_other.iterdir())) == 2
    assert day.is_dir()  # other runs of the day are in it

    linked = day / "RUN4"
    linked.mkdir()
    (linked / "ap_ip_list.txt").symlink_to(with_other / "notes.txt")
    assert not drop_if_unused(linked) and (with_other / "notes.txt").is_file()

    for folder in (with_log, with_other, linked):
        for entry in folder.iterdir():
            entry.unlink()
        folder.rmdir()
    empty = day / "RUN5"
    empty.mkdir()
    assert drop_if_unused(empty)
    assert list((tmp_path / "data").iterdir()) == []  # the empty date folders went too
