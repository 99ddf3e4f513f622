"""Choosing the APs to work on: labels that cannot select every AP by mistake, empty results that
replace no list, the controller's site tags, and a working folder that must exist."""

from __future__ import annotations

import argparse
from collections import Counter

import pytest

from airtrace.cli.services.selection import model_group_label
from airtrace.cli.services.tag_summary import site_tag_counts
from airtrace.lab import LabSetup
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import airtrace

LIST_FILES = ("ap_ip_list_all.txt", "ap_ip_list.txt")


def one_line_failure(done, message: str) -> None:
    assert done.returncode == 1, done.stdout
    assert message in done.stderr and len(done.stderr.splitlines()) == 1, done.stderr


@pytest.mark.parametrize(
    ("label", "accepted"),
    [
        ("All AP Models", True),
        ("9130/9136", True),
        ("C9130AXI-B", True),
        ("91300", True),
        ("C91xx", False),
        ("Wi-Fi 6E", False),
        ("all ap models", False),
        ("913", False),
        ("", False),
    ],
)
def test_model_group_labels_must_name_a_model_number(label, accepted):
    if accepted:
        assert model_group_label(label) == label
    else:
        with pytest.raises(argparse.ArgumentTypeError, match="names no four-digit model number"):
            model_group_label(label)


def test_a_label_without_a_model_number_is_refused_before_anything_happens(tmp_path):
    done = airtrace(tmp_path, "image-download", "--model-group", "C91xx")
    assert done.returncode == 2
    assert "'C91xx' names no four-digit model number" in done.stderr
    assert not (tmp_path / "confd").exists()


@pytest.fixture(scope="module")
def lab(lab_factory):
    with lab_factory(LabSetup(aps=6, seed=4)) as running:
        yield running


@pytest.fixture
def workdir(tmp_path, lab):
    """A working folder configured for the lab, holding list files from an earlier selection."""
    write_config_ini(lab.config_values(), tmp_path)
    for name in LIST_FILES:
        (tmp_path / "confd" / name).write_text(f"earlier {name}\n")
    return tmp_path


def lists_kept(workdir) -> bool:
    return all((workdir / "confd" / name).read_text() == f"earlier {name}\n" for name in LIST_FILES)


def test_empty_results_end_with_one_line_and_replace_no_list(workdir, lab):
    nothing = workdir / "nothing.txt"
    nothing.write_text("# no commands here\n\n")
    for args, message in (
        (["select", "--model-group", "9999"], "no AP selected (0 of 6 APs in model group 9999)"),
        (["select", "--site-tag", "no-such-tag"], "'no-such-tag' Site Tag Name Does not exists"),
        (["poll", "--commands", str(nothing)], f"no commands in {nothing}"),
        (["wlc", "run", str(nothing)], f"no commands in {nothing}"),
    ):
        one_line_failure(airtrace(workdir, *args), message)
        assert lists_kept(workdir)
    chosen = airtrace(workdir, "select", "--model-group", "All AP Models")
    assert chosen.returncode == 0, chosen.stderr
    assert not lists_kept(workdir)


def test_an_empty_controller_ends_with_one_line_and_replaces_no_list(lab_factory, tmp_path):
    with lab_factory(LabSetup(aps=0)) as empty:
        write_config_ini(empty.config_values(), tmp_path)
        (tmp_path / "confd" / "ap_ip_list_all.txt").write_text("earlier ap_ip_list_all.txt\n")
        for args in (["inventory"], ["select", "--site-tag", "site-hq"]):
            one_line_failure(airtrace(tmp_path, *args), "the controller lists no APs")
            assert (tmp_path / "confd" / "ap_ip_list_all.txt").read_text() == (
                "earlier ap_ip_list_all.txt\n"
            )
        one_line_failure(airtrace(tmp_path, "select", "--list-tags"), "lists no site tags")


def test_list_tags_shows_each_site_tag_with_its_number_of_aps(workdir, lab):
    done = airtrace(workdir, "select", "--list-tags")
    assert done.returncode == 0, done.stderr
    rows = [line.split("│") for line in done.stdout.splitlines() if "│" in line]
    assert {tag.strip(): int(count) for tag, count in rows} == Counter(
        ap.site_tag for ap in lab.aps
    )
    assert lists_kept(workdir)


def test_site_tags_are_read_by_field_or_by_their_column():
    header = (
        f"{'AP Name':<34}{'AP Mac':<17}{'Site Tag Name':<34}{'Policy Tag Name':<34}"
        f"{'RF Tag Name':<34}{'Misconfigured':<17}Tag Source"
    )

    def row(name: str, tag: str) -> str:  # a value too long for its column pushes the rest on
        return (
            f"{name:<33} {'a4b2.3900.0001':<16} {tag:<33} {'default-policy-tag':<33} "
            f"{'default-rf-tag':<33} {'No':<16} Static"
        )

    output = "\n".join(
        [
            "Number of APs: 4",
            "",
            header,
            "-" * 180,
            row("AP-1", "Floor 2 'East'"),
            row("AP-2", "site-a"),
            row("AP-WITH-A-NAME-LONGER-THAN-ITS-COLUMN-1", "site-a"),
            row("AP-4", "a-site-tag-name-longer-than-its-column"),
            row("AP-WITH-A-NAME-LONGER-THAN-ITS-COLUMN-2", "Floor 2 'East'"),
        ]
    )
    assert site_tag_counts(output) == {
        "Floor 2 'East'": 2,
        "site-a": 2,
        "a-site-tag-name-longer-than-its-column": 1,
    }
    assert site_tag_counts("Number of APs: 0\n") == {}


def test_a_working_folder_that_does_not_exist_is_an_error(tmp_path):
    missing = tmp_path / "typo"
    one_line_failure(airtrace(missing, "config", "show"), f"no such working folder: {missing}")
    assert not missing.exists()
