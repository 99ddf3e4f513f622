"""The rules of an image download: the image's family from its file name, an AP's from its show
version, which AP may be sent the copy, the ages of --max-age and the families of recent logs."""

from __future__ import annotations

from datetime import datetime, timedelta

import pytest

from airtrace.cli.services.image_commands import image_file_name, shown_command
from airtrace.cli.services.image_family import (
    copy_refusal,
    family_of_image_file,
    family_of_show_version,
)
from airtrace.cli.services.known_families import parse_age, recent_families

BANNER = "Cisco AP Software, (ap1g6a), C9130, RELEASE SOFTWARE"


@pytest.mark.parametrize(
    ("file_name", "family"),
    [
        ("ap1g6a-k9w8-tar.153-3.JPK.tar", "ap1g6a"),
        ("ap1g6b-k9w8.17.12.4.213.tar", "ap1g6b"),
        ("AP1G6-k9w8.tar", "ap1g6"),  # any case; an image of ap1g6 is not one of ap1g6a
        ("ap3g3_k9w8.tar", "ap3g3"),
        ("ap1g6a.tar", "ap1g6a"),
        ("firmware.tar", None),
        ("c9800-ap1g6a.tar", None),  # the family must begin the name
        ("ap1g6a", None),  # a bare family is no image file
        ("ap1gx-k9w8.tar", None),
        ("", None),
    ],
)
def test_the_image_family_begins_the_file_name(file_name, family):
    assert family_of_image_file(file_name) == family


@pytest.mark.parametrize(
    ("output", "family"),
    [
        (f"\n{BANNER}\nTechnical Support: ...\n", "ap1g6a"),
        ("Cisco AP Software, (AP1G6B), C9136, RELEASE SOFTWARE", "ap1g6b"),
        ("Cisco AP Software, ap1g7, C9120, RELEASE SOFTWARE", "ap1g7"),
        ("Cisco AP Software (ap1g6a) without commas", None),
        ("Cisco AP Software, (unknown), C9130", None),
        (f"Cisco AP Software, no family here\n{BANNER}", None),  # the first banner decides
        ("AP Running Image     : 17.12.4.213", None),
        ("", None),
    ],
)
def test_the_ap_family_is_the_second_field_of_its_software_banner(output, family):
    assert family_of_show_version(output) == family


@pytest.mark.parametrize(
    ("ap_family", "why", "refusal"),
    [
        ("ap1g6a", "", ""),
        ("ap1g6b", "", "image family ap1g6a, AP runs ap1g6b"),
        ("ap1g6", "", "image family ap1g6a, AP runs ap1g6"),
        (None, "port closed", "image family ap1g6a, AP family not read: port closed"),
        (None, "", "image family ap1g6a, AP family not read: no show version"),
    ],
)
def test_only_an_ap_known_to_run_the_images_family_is_sent_the_copy(ap_family, why, refusal):
    assert copy_refusal("ap1g6a", ap_family, why) == refusal


def test_the_commands_show_the_file_and_hide_the_password():
    commands = [
        "ip sftp username u",
        "ip sftp password s3cr3t",
        "copy sftp://S/i/ap.tar flash:ap.tar",
    ]
    assert image_file_name(commands) == "ap.tar"
    assert image_file_name(["copy tftp://S/ flash:"]) == ""
    assert [shown_command(c) for c in commands] == [
        "ip sftp username u",
        "ip sftp password ********",
        "copy sftp://S/i/ap.tar flash:ap.tar",
    ]


@pytest.mark.parametrize(
    ("text", "age"),
    [
        ("24h", timedelta(hours=24)),
        ("30m", timedelta(minutes=30)),
        ("7d", timedelta(days=7)),
        ("0", timedelta(0)),
        ("2x", None),
        ("-1h", None),
        ("h", None),
        ("1.5h", None),
    ],
)
def test_ages_are_minutes_hours_or_days(text, age):
    if age is None:
        with pytest.raises(ValueError, match="is no age"):
            parse_age(text)
    else:
        assert parse_age(text) == age


def _log(stamp: datetime, name: str, ip: str, banner: str) -> str:
    return (
        f"<run timestamp='{stamp.isoformat()}' device='AP' hostname='{name}' model='C9130AXI-B' "
        f"version='17.12.4.213' Ip='{ip}' SN='X'>\n"
        f"\n<cmd string='show version'>\n\tshow version\n\n{banner}\n"
    )


def test_recent_logs_give_the_newest_family_of_the_ap_itself(tmp_path):
    now = datetime(2026, 12, 16, 9, 0, 0)
    yesterday, today = tmp_path / "2026/12/15/RUN1", tmp_path / "2026/12/16/RUN2"
    (today / "not_checked").mkdir(parents=True)
    yesterday.mkdir(parents=True)
    ap6b = BANNER.replace("ap1g6a", "ap1g6b")
    (yesterday / "AP_A.log").write_text(_log(now - timedelta(hours=20), "A", "10.0.0.1", BANNER))
    (today / "not_checked" / "X_A.log").write_text(
        _log(now - timedelta(hours=1), "A", "10.0.0.1", ap6b)
    )
    (today / "AP_B.log").write_text(_log(now - timedelta(hours=30), "B", "10.0.0.2", BANNER))
    # Another AP whose name gives the same file: not A's family.
    (today / "AP_C.log").write_text(_log(now, "C", "10.0.0.9", BANNER))
    keys = [("A", "10.0.0.1"), ("B", "10.0.0.2"), ("C", "10.0.0.3")]

    def suffix(name: str) -> str:
        return f"_{name}.log"

    found = recent_families(tmp_path, keys, suffix, timedelta(hours=24), now)
    assert {key: known.family for key, known in found.items()} == {("A", "10.0.0.1"): "ap1g6b"}
    older = recent_families(tmp_path, keys, suffix, timedelta(hours=48), now)
    assert {key: k.family for key, k in older.items()} == {
        ("A", "10.0.0.1"): "ap1g6b",
        ("B", "10.0.0.2"): "ap1g6a",
    }
    assert recent_families(tmp_path, keys, suffix, timedelta(0), now) == {}
