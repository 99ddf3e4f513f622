"""analyze_logs: choice of logs, decision order, records, the report and the errors."""

import os
import types

import pytest

GOOD6 = ("Good",) * 6


def ap_log(name="AP-1", ip="10.0.0.1", model="(ap1g6a)", cnss=True, primary=None, backup=None,
           part=None, integrity=GOOD6, free=None):  # fmt: skip
    """A small per-AP log with the given state; None leaves the item out."""
    text = f"<run timestamp='2025-03-05T14:07:09' device='D' hostname='{name}' Ip='{ip}'>\n"
    if name is None:
        text = ""
    text += "\n<cmd string='show version'>\n\tshow version\n"
    if model is not None:
        text += f"Cisco AP Software, {model}, C9130, RELEASE SOFTWARE\n"
    if primary is not None:
        text += f"AP Running Image     : {primary}\n"
    if backup is not None:
        text += f"Backup Boot Image    : {backup}\n"
    if part is not None:
        text += f"\n<cmd string='show boot'>\n\tshow boot\nBOOT path-list:      {part}\n"
    if integrity is not None:
        text += "\n<cmd string='show image integrity'>\n\tshow image integrity\n/part1\n"
        text += "".join(f"  {k}: {v}\n" for k, v in zip("abc", integrity[:3], strict=True))
        text += "/part2\n" + "".join(
            f"  {k}: {v}\n" for k, v in zip("abc", integrity[3:], strict=True)
        )
    if free is not None:
        text += f"\n<cmd string='df'>\n\tdf\n/dev/ubivol/part2  97.2M  68.4M  {free}  70% /part2\n"
    if cnss:
        text += "\n<cmd string='ls'>\n\tls\n-rw-r--r-- 1 root root 48211 Mar 5 cnssdaemon.log\n"
    return text


SWAP = dict(cnss=True, primary="17.12.4.100", part="part1", free="50.0M")

# (case, AP state, expected recovery text or None, the model its record names)
DECISIONS = [
    ("swap", SWAP, "Recover with image partition swap", "(ap1g6a)"),
    ("enough-flash", {**SWAP, "free": "90.0M"}, None, None),
    ("booted-part2", {**SWAP, "part": "part2"}, None, None),
    ("no-free-line", {**SWAP, "free": None}, None, None),
    ("buggy-backup", {**SWAP, "primary": "17.12.4.213", "backup": "17.12.4.100"},
     "Safe state but AP has buggy image in the backup partition", "(ap1g6a)"),
    ("no-cnss-buggy-backup", dict(cnss=False, primary="17.12.4.100", backup="17.15.2.9"),
     "Safe state but AP has buggy image in the backup partition", "(ap1g6a)"),
    ("unjudged-primary", dict(cnss=True, primary="17.12.x.1", backup="17.12.4.100"),
     "Safe state but AP has buggy image in the backup partition", "(ap1g6a)"),
    ("buggy-primary-shadows-backup", {**SWAP, "part": "part2", "backup": "17.12.4.100"},
     None, None),
    ("safe-backup", dict(cnss=False, backup="17.9.7.3"), None, None),
    ("other-model", {**SWAP, "model": "(ap1g8)", "backup": "17.12.4.100"}, None, None),
    ("no-banner", {**SWAP, "model": None, "backup": "17.12.4.100"}, None, None),
    ("devshell-any-model", dict(model="(ap1g8)", free="19.99M"),
     "Recover with devshell", "(ap1g8)"),
    ("devshell-no-banner", dict(model=None, free="512K"), "Recover with devshell", "UNKNOWN"),
    ("devshell-before-swap", {**SWAP, "free": "10.0M"}, "Recover with devshell", "(ap1g6a)"),
    ("exactly-20-mb", dict(model="(ap1g8)", free="20.0M"), None, None),
    ("integrity-failed", dict(integrity=GOOD6[:5] + ("Bad",), free="5.0M"),
     "Image integrity check has failed for these APs", "(ap1g6a)"),
    ("integrity-unjudged", {**SWAP, "integrity": None},
     "Recover with image partition swap", "(ap1g6a)"),
]  # fmt: skip


@pytest.mark.parametrize(
    "state, recovery, model", [c[1:] for c in DECISIONS], ids=[c[0] for c in DECISIONS]
)
def test_decision_order(ba, tmp_path, write_log, state, recovery, model):
    write_log(ap_log(name="AP-7", ip="10.0.0.7", **state), name="AP-7.log")
    records, _ = ba.analyze_logs(str(tmp_path))
    expected = [] if recovery is None else [
        {"ap_name": "AP-7", "ap_model": model, "ap_ip": "10.0.0.7", "recovery": recovery}
    ]  # fmt: skip
    assert records == expected


def test_only_regular_files_ending_in_log_are_analysed(ba, tmp_path, write_log):
    write_log(ap_log(name="AP1", free="1M"), name="AP1.LOG")
    write_log(ap_log(name=None, free="1M"), name="AP_x.log")
    write_log(ap_log(name="notes", free="1M"), name="notes.txt")
    (tmp_path / "old.log").mkdir()
    write_log(ap_log(name="deeper", free="1M"), name="old.log/inner.log")
    records, _ = ba.analyze_logs(str(tmp_path))
    assert sorted(r["ap_name"] for r in records) == ["AP1", "AP_x.log"]
    assert {r["ap_ip"] for r in records} == {"10.0.0.1", ""}
    assert {r["ap_model"] for r in records} == {"(ap1g6a)"}


REPORT_FOLDER = [
    ("a.log", ap_log(name="AP-swap", ip="10.0.0.9", **SWAP)),
    ("b.log", ap_log(name="AP-7", ip="", model="(ap1g6a)", free="19.99M")),
    ("c.log", ap_log(name="AP-3", ip="10.0.0.3", cnss=False, backup="17.12.4.100", part="part2")),
    ("d.log", ap_log(name="AP-integrity-check-failed-here", ip="10.0.0.4",
                     integrity=("Good", "Bad", "Good", "Good", "Good", "Good"))),
    ("e.log", ap_log(name=None, model=None, primary="17.9.7.3", integrity=None)),
]  # fmt: skip

# The status table: ten columns of 22 characters each, every value padded with blanks.
HEADER_LINE = (
    "AP Name               Model                 Primary Image         Primary Buggy         "
    "Backup Image          Backup Buggy          Boot Partition        Image Integrity Failed"
    "Part2 Free MB         Low Memory            \n"
)
EXPECTED_REPORT = (
    "\n" + "=" * 60 + "\nFlash Checker Run: 2025-03-05 14:07:09\n" + "=" * 60 + "\n\n"
    "=========== AP FLASH CHECK STATUS SUMMARY ===========\n\n"
    + HEADER_LINE
    + "-" * 220 + "\n"
    "AP-swap               (ap1g6a)              17.12.4.100           True                  "
    "                      None                  part1                 False                 "
    "50.00                 True                  \n"
    "AP-7                  (ap1g6a)                                    None                  "
    "                      None                                        False                 "
    "19.99                 True                  \n"
    "AP-3                  (ap1g6a)                                    None                  "
    "17.12.4.100           True                  part2                 False                 "
    "                      None                  \n"
    + "AP-integrity-check-failed-here(ap1g6a)              " + " " * 22 + "None" + " " * 18
    + " " * 22 + "None" + " " * 18 + " " * 22 + "True" + " " * 18 + " " * 22 + "None" + " " * 18
    + "\n"
    "e.log                 UNKNOWN               17.9.7.3              False                 "
    "                      None                                        None                  "
    "                      None                  \n"
    + "\n\n=========== RECOVERY SUMMARY ===========\n\n"
    "Recover with image partition swap\n  - AP-swap ((ap1g6a)) [10.0.0.9]\n\n"
    "Recover with devshell\n  - AP-7 ((ap1g6a)) []\n\n"
    "Safe state but buggy backup image\n  - AP-3 ((ap1g6a)) [10.0.0.3]\n\n"
    "Image integrity failed\n  - AP-integrity-check-failed-here ((ap1g6a)) [10.0.0.4]\n\n"
    "\n=========== SUSCEPTIBILITY SUMMARY ===========\n\n"
    "Total Susceptible APs: 4\n"
    "\n\n=========== QUICK RECOVERY SUMMARY ===========\n\n"
    "AP-swap ((ap1g6a)) [10.0.0.9]-> IMAGE PARTITION SWAP\n"
    "AP-7 ((ap1g6a)) [] -> DEV SHELL RECOVERY\n"
    "AP-3 ((ap1g6a)) [10.0.0.3] -> SIMPLE ARCHIVE DOWNLOAD\n"
    "AP-integrity-check-failed-here ((ap1g6a)) [10.0.0.4] -> IMAGE INTEGRITY FAILED"
)  # fmt: skip


def in_listing_order(monkeypatch, ba, names):
    """Makes the module's `os` list the folder in the given order."""
    fake_os = types.SimpleNamespace(listdir=lambda folder: list(names), path=os.path)
    monkeypatch.setattr(ba, "os", fake_os)


def test_report_byte_for_byte(ba, tmp_path, write_log, fixed_clock, monkeypatch, capsys):
    run = tmp_path / "RUN3"
    for name, text in REPORT_FOLDER:
        write_log(text, name=name, folder=run)
    in_listing_order(monkeypatch, ba, [name for name, _ in REPORT_FOLDER])
    records, report = ba.analyze_logs(str(run))
    assert report == str(run / "Status_check_results_RUN3.log")
    with open(report, "rb") as f:
        assert f.read() == EXPECTED_REPORT.encode()
    assert [r["recovery"] for r in records] == [
        "Recover with image partition swap",
        "Recover with devshell",
        "Safe state but AP has buggy image in the backup partition",
        "Image integrity check has failed for these APs",
    ]
    assert capsys.readouterr().out == (
        f"DEBUG: analyze_logs running on: {run}\nDEBUG summary_filename: {report}\n"
    )


EMPTY_REPORT = (
    "\n" + "=" * 60 + "\nFlash Checker Run: 2025-03-05 14:07:09\n" + "=" * 60 + "\n\n"
    "=========== AP FLASH CHECK STATUS SUMMARY ===========\n\n"
    + HEADER_LINE
    + "-" * 220 + "\n"
    "AP-1                  (ap1g6a)                                    None                  "
    "                      None                                        False                 "
    "                      None                  \n"
    + "\nNo AP flash issues detected.\n"
    "\n\n=========== RECOVERY SUMMARY ===========\n\n"
    "No recovery actions required.\n"
    "\n=========== SUSCEPTIBILITY SUMMARY ===========\n\n"
    "Total Susceptible APs: 0\n"
    "\n\n=========== QUICK RECOVERY SUMMARY ===========\n\n"
    "No recovery actions required."
)  # fmt: skip


def test_report_without_vulnerable_aps_and_a_second_run_appends_the_same_report(
    ba, tmp_path, write_log, fixed_clock
):
    run = tmp_path / "RUN1"
    write_log(ap_log(), name="ap.log", folder=run)
    records, report = ba.analyze_logs(str(run))
    assert records == []
    with open(report, "rb") as f:
        assert f.read() == EMPTY_REPORT.encode()
    assert ba.analyze_logs(str(run)) == ([], report)  # the first report is not taken for an AP
    with open(report, "rb") as f:
        assert f.read() == (EMPTY_REPORT * 2).encode()


def test_analysing_a_folder_twice_gives_the_same_records_and_report(
    ba, tmp_path, write_log, fixed_clock
):
    run = tmp_path / "RUN3"
    for name, text in REPORT_FOLDER:
        write_log(text, name=name, folder=run)
    first = ba.analyze_logs(str(run))
    with open(first[1], "rb") as f:
        once = f.read()
    assert ba.analyze_logs(str(run)) == first
    with open(first[1], "rb") as f:
        assert f.read() == once * 2


# Report files of this module, in any case, are skipped: "status_check_results_" ... ".log".
REPORT_NAMES = [
    ("Status_check_results_RUN1.log", False),
    ("STATUS_CHECK_RESULTS_run7.LOG", False),
    ("status_check_results_.log", False),
    ("Status_check_results.log", True),
    ("old_Status_check_results_RUN1.log", True),
    ("Status_check_results_RUN1.log.txt", False),  # not a .log file at all
]


def test_report_files_of_earlier_runs_are_not_analysed(ba, tmp_path, write_log):
    for name, _ in REPORT_NAMES:
        write_log(ap_log(name=name, free="1M"), name=name)
    records, _ = ba.analyze_logs(str(tmp_path))
    assert sorted(r["ap_name"] for r in records) == sorted(n for n, kept in REPORT_NAMES if kept)


def test_trailing_separator_names_the_report_after_an_empty_folder_name(ba, tmp_path, write_log):
    write_log(ap_log(), name="ap.log")
    _, report = ba.analyze_logs(str(tmp_path) + os.sep)
    assert report == str(tmp_path) + os.sep + "Status_check_results_.log"
    assert os.path.isfile(report)


def test_folder_without_any_log_raises_and_writes_nothing(ba, tmp_path, write_log, capsys):
    write_log("x", name="notes.txt")
    (tmp_path / "sub.log").mkdir()
    with pytest.raises(ValueError, match=f"no AP log files .* in folder: {tmp_path}$"):
        ba.analyze_logs(str(tmp_path))
    assert sorted(os.listdir(tmp_path)) == ["notes.txt", "sub.log"]
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("make", [lambda t: t / "missing", lambda t: t / "file.log"])
def test_folder_that_cannot_be_listed_raises_the_listing_error(
    ba, tmp_path, write_log, make, capsys
):
    write_log("x", name="file.log")
    folder = str(make(tmp_path))
    with pytest.raises(OSError) as raised:
        ba.analyze_logs(folder)
    with pytest.raises(OSError) as expected:
        os.listdir(folder)
    assert type(raised.value) is type(expected.value)
    assert str(raised.value) == str(expected.value)
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize(
    "order, error",
    [
        (["bad_float.log", "gone.log"], ValueError),
        (["gone.log", "bad_float.log"], FileNotFoundError),
    ],
)
def test_first_failing_log_in_listing_order_ends_the_call(
    ba, tmp_path, write_log, monkeypatch, capsys, order, error
):
    good = [write_log(ap_log(name=f"AP{i}"), name=f"g{i:03d}.log") for i in range(60)]
    write_log(ap_log(free="1.2.3M"), name="bad_float.log")
    names = (
        [os.path.basename(p) for p in good[:30]] + order + [os.path.basename(p) for p in good[30:]]
    )
    fake_path = types.SimpleNamespace(
        join=os.path.join, basename=os.path.basename, isfile=lambda p: True
    )
    fake_os = types.SimpleNamespace(listdir=lambda folder: names, path=fake_path)
    monkeypatch.setattr(ba, "os", fake_os)
    with pytest.raises(error) as raised:
        ba.analyze_logs(str(tmp_path))
    if error is FileNotFoundError:
        assert raised.value.filename == str(tmp_path / "gone.log")
    else:
        assert str(raised.value) == "could not convert string to float: '1.2.3'"
    assert not any(n.startswith("Status_check_results_") for n in os.listdir(tmp_path))
    assert capsys.readouterr().out == ""


def test_report_that_cannot_be_opened_raises(ba, tmp_path, write_log, capsys):
    run = tmp_path / "RUN1"
    write_log(ap_log(), name="ap.log", folder=run)
    (run / "Status_check_results_RUN1.log").mkdir()
    with pytest.raises(IsADirectoryError):
        ba.analyze_logs(str(run))
    assert capsys.readouterr().out == ""


def test_many_logs_keep_the_listing_order(ba, tmp_path, write_log, monkeypatch):
    names = [f"ap{i:04d}.log" for i in range(400)]
    for i, name in enumerate(names):
        write_log(ap_log(name=f"AP{i}", free=f"{i % 30}M"), name=name)
    listing = names[::-1]
    in_listing_order(monkeypatch, ba, listing)
    records, _ = ba.analyze_logs(str(tmp_path))
    low = [int(n[2:6]) for n in listing if int(n[2:6]) % 30 < 20]
    assert [r["ap_name"] for r in records] == [f"AP{i}" for i in low]


def test_diagnostic_lines_go_through_the_module_print(ba, tmp_path, write_log, monkeypatch):
    write_log(ap_log(), name="ap.log")
    lines = []
    monkeypatch.setattr(ba, "print", lambda *args: lines.append(args), raising=False)
    _, report = ba.analyze_logs(str(tmp_path))
    assert lines == [
        ("DEBUG: analyze_logs running on:", str(tmp_path)),
        ("DEBUG summary_filename:", report),
    ]
