"""The flash-state checks: image versions and their verdict, cnss daemon evidence, boot
partition, image integrity and free flash on partition 2."""

import pytest

PRIMARY = "AP Running Image     : {}\n"
BACKUP = "Backup Boot Image    : {}\n"

# version, primary verdict, backup verdict
VERDICTS = [
    ("17.12.3.50", False, False),
    ("17.12.0.1", False, False),
    ("17.12.-5.1", False, False),
    ("17.12.4.212", True, True),
    ("17.12.4.213", False, False),
    ("17.12.04.213", True, True),
    ("17.12.5.208", True, True),
    ("17.12.5.209", False, False),
    ("17.12.6.201", False, False),
    ("17.12.6.200", True, True),
    ("17.12.7.1", True, True),
    ("17.15.2.9", True, True),
    ("17.15.3.211", True, True),
    ("17.15.3.212", False, False),
    ("17.15.4.205", True, True),
    ("17.15.4.206", False, False),
    ("17.15.5.0", False, False),
    ("17.18.0.5", True, True),
    ("17.18.1.202", True, True),
    ("17.18.1.203", False, False),
    ("17.18.2.200", True, True),
    ("17.18.2.201", False, False),
    ("17.18.3.1", True, True),
    ("17.9.5.47", False, True),
    ("17.9.7.3", False, False),
    ("17.3.4.1", False, True),
    ("17.-1.0.0", False, True),
    ("17.10.1.0", True, True),
    ("17.13.1.0", True, True),
    ("16.12.4.1", True, True),
    ("8.10.185.0", True, True),
    ("17.12.4", None, None),
    ("17.12.x.1", None, None),
    ("17.12.4.x", None, None),
    ("17.12.4.213.9", False, False),
    ("17.ab.1.1", None, True),
    ("17.ab.7.1", None, True),
    ("17.9.7.x", None, None),
    ("17.12.\u0664.213", True, True),  # Arabic-Indic four: int() reads 4, the text is not "4"
    ("17.12.4.2_13", False, False),
    ("17.12.4.2__13", None, None),
    ("17.12.4._213", None, None),
    ("17.12.4.+213", False, False),
    ("17.12. 3 .1", False, False),
    ("17.12.\x1c3.1", None, None),  # int() takes no \x1c-\x1f around ASCII digits
    ("17.12.4.\u0661\u0662", True, True),
    ("17. 9.5.47", False, True),
    ("17.12.4.999999999999999999999999", False, False),
    ("17.12.-99999999999999999999999.0", False, False),
    ("17..1.1", None, True),
    ("17.12.4.213\u3000", False, False),
]


@pytest.mark.parametrize("version, primary, backup", VERDICTS)
def test_version_checks_follow_the_safe_patterns(ba, write_log, version, primary, backup):
    path = write_log(PRIMARY.format(version) + BACKUP.format(version))
    assert ba.primary_version_check(path) == (version.strip(), primary)
    assert ba.backup_version_check(path) == (version.strip(), backup)


def test_version_check_respects_the_int_digit_limit(ba, write_log, monkeypatch):
    import sys

    long_d = "1" * 5000
    path = write_log(PRIMARY.format("17.12.4." + long_d))
    assert ba.primary_version_check(path) == ("17.12.4." + long_d, None)
    monkeypatch.setattr(sys, "set_int_max_str_digits", sys.set_int_max_str_digits)
    limit = sys.get_int_max_str_digits()
    sys.set_int_max_str_digits(0)
    try:
        assert ba.primary_version_check(path) == ("17.12.4." + long_d, False)
    finally:
        sys.set_int_max_str_digits(limit)


@pytest.mark.parametrize(
    "text, expected",
    [
        ("AP Running Image : 17.12.4.213\n", (None, None)),
        ("AP Running Image     :\n", (None, None)),
        ("AP Running Image     :   \t\n", (None, None)),
        ("x: AP Running Image     : 17.12.4.213\n", ("AP Running Image     : 17.12.4.213", True)),
        ("AP Running Image     : 17.12.4.100\nAP Running Image     : 17.12.4.213\n",
         ("17.12.4.100", True)),
        ("AP Running Image     : 17.12.4.213\r\n", ("17.12.4.213", False)),
    ],
)  # fmt: skip
def test_primary_version_marker(ba, write_log, text, expected):
    assert ba.primary_version_check(write_log(text)) == expected


def test_backup_marker_needs_four_blanks(ba, write_log):
    assert ba.backup_version_check(write_log("Backup Boot Image     : 17.9.7.1\n")) == (None, None)
    assert ba.backup_version_check(write_log(BACKUP.format("17.9.7.1"))) == ("17.9.7.1", False)


@pytest.mark.parametrize(
    "text, expected",
    [
        ("-rw-r--r-- 1 root root 48211 Mar 5 cnssdaemon.log\n", True),
        ("cnssdaemon.log owned by root\n", True),
        ("cnssdaemon.log\nroot\n", False),
        ("-rw-r--r-- 1 admin admin 1 cnssdaemon.log\n", False),
        ("cnssdaemon.log x\nroot and cnssdaemon.log\n", True),
        ("cnssdaemon.log\rroot\n", False),
        ("", False),
    ],
)
def test_cnssdaemon_log_present(ba, write_log, text, expected):
    assert ba.cnssdaemon_log_present(write_log(text)) is expected


@pytest.mark.parametrize(
    "text, expected",
    [
        ("BOOT path-list:      part1\n", ("part1", True)),
        ("BOOT path-list: part2\n", ("part2", False)),
        ("BOOT path-list:\n", ("", False)),
        ("BOOT path-list: PART1\n", ("PART1", False)),
        ("x:BOOT path-list: part1\n", ("BOOT path-list: part1", False)),
        ("boot path-list: part1\n", (None, None)),
        ("BOOT path-list:\u00a0part1\u00a0\n", ("part1", True)),
    ],
)
def test_current_boot_partition(ba, write_log, text, expected):
    assert ba.current_boot_partition(write_log(text)) == expected


def integrity_output(values, blank_lines=0):
    p1, p2 = values[:3], values[3:]
    return (
        "<cmd string='show image integrity'>\n\tshow image integrity\n"
        + "\n" * blank_lines
        + "/part1 (Backup)\n"
        + "".join(f"  {k}: {v}\n" for k, v in zip(("image", "ramfs", "iox"), p1, strict=True))
        + "/part2 (Primary)\n"
        + "".join(f"  {k}: {v}\n" for k, v in zip(("image", "ramfs", "iox"), p2, strict=True))
    )


@pytest.mark.parametrize(
    "text, expected",
    [
        (integrity_output(["Good"] * 6), False),
        (integrity_output(["Good"] * 5 + ["Bad"]), True),
        (integrity_output(["Good", "good", "Good", "Good", "Good", "Good"]), True),
        (integrity_output(["Good : extra"] + ["Good"] * 5), False),
        (integrity_output(["Good"] * 6, blank_lines=16), False),
        (integrity_output(["Good"] * 6, blank_lines=17), None),
        (integrity_output(["Good"] * 6).replace("  iox: Good\n", "  iox Good\n", 1), None),
        (integrity_output(["Bad"] + ["Good"] * 5).replace("  iox: Good\n", "  iox\n", 2), None),
        (integrity_output(["Good"] * 6).replace("/part2 (Primary)\n", "/part2 none\n"), False),
        ("\n".join(integrity_output(["Good"] * 6).splitlines()[:-1]) + "\n", None),
        ("no marker\n", None),
        ("show image integrity", None),
        (integrity_output(["Good"] * 6).replace("\n\t", "\n\u3000\n \t"), False),
    ],
    ids=[
        "all-good", "one-bad", "lower-case", "extra-colon", "window-fits", "window-too-short",
        "no-colon", "no-colon-after-bad", "label-not-read", "eight-lines", "no-marker",
        "marker-at-end", "blank-unicode",
    ],
)  # fmt: skip
def test_image_integrity_failed(ba, write_log, text, expected):
    assert ba.image_integrity_failed(write_log(text)) is expected


def test_image_integrity_failed_never_raises_for_unreadable_files(ba, tmp_path):
    assert ba.image_integrity_failed(str(tmp_path / "missing.log")) is None
    assert ba.image_integrity_failed(str(tmp_path)) is None


PART2 = "/dev/ubivol/part2        97.2M     68.4M     {}  70% /part2\n"


@pytest.mark.parametrize(
    "field, expected",
    [
        ("28.8M", (28.8, True)),
        ("1.5G", (1536.0, False)),
        ("512K", (0.5, True)),
        ("120", (120.0, False)),
        ("80M", (80.0, False)),
        ("79.99m", (79.99, True)),
        ("-", (None, None)),
        ("M", (None, None)),
        (".5", (0.5, True)),
        ("7.", (7.0, True)),
        ("300\u212a", (300 / 1024, True)),  # KELVIN SIGN lowers to k
        ("2T", (2.0, True)),
        ("4mb", (4.0, True)),
        ("1" * 400, (float("inf"), False)),
        ("0." + "0" * 400 + "1", (0.0, True)),
        ("\u0661\u0662M", (None, None)),
    ],
)
def test_part2_mem_available_mb(ba, write_log, field, expected):
    assert ba.part2_mem_available_mb(write_log(PART2.format(field))) == expected


@pytest.mark.parametrize(
    "text, expected",
    [
        ("/dev/ubivol/part2 97.2M 68.4M\n", (None, None)),
        ("/dev/ubivol/part2\u2003a\u2003b\u200328.8M\n", (28.8, True)),
        ("/dev/ubivol/part1 1 2 3M\n", (None, None)),
        (PART2.format("-") + PART2.format("5M"), (None, None)),
    ],
)
def test_part2_line(ba, write_log, text, expected):
    assert ba.part2_mem_available_mb(write_log(text)) == expected


@pytest.mark.parametrize("field", ["1.2.3M", ".", "..5G"])
def test_part2_field_that_is_no_number_raises_the_float_error(ba, write_log, field):
    number = field.rstrip("MG")
    with pytest.raises(ValueError) as raised:
        ba.part2_mem_available_mb(write_log(PART2.format(field)))
    with pytest.raises(ValueError) as expected:
        float(number)
    assert str(raised.value) == str(expected.value)


@pytest.mark.parametrize(
    "check",
    ["primary_version_check", "backup_version_check", "cnssdaemon_log_present",
     "current_boot_partition", "part2_mem_available_mb"],
)  # fmt: skip
def test_checks_let_reading_errors_through(ba, tmp_path, check):
    with pytest.raises(FileNotFoundError):
        getattr(ba, check)(str(tmp_path / "missing.log"))


def test_markers_are_found_at_every_offset_and_near_the_end(ba, write_log):
    # The marker search works on blocks of bytes; a marker straddling a block or ending the file
    # must be found like any other.
    for pad in range(0, 70):
        path = write_log("x" * pad + "root cnssdaemon.log", name=f"p{pad}.log")
        assert ba.cnssdaemon_log_present(path) is True, pad
        path = write_log("x" * pad + "/dev/ubivol/part2 a b 7M" + "y" * (pad % 5))
        assert ba.part2_mem_available_mb(path) == (7.0, True), pad
        path = write_log("c" * pad + "cnssdaemon.lo\ng root")
        assert ba.cnssdaemon_log_present(path) is False, pad
