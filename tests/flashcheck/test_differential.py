"""BootAudit against the plain Python implementation of the same rules (tests/oracles/), on
generated run folders and on mutated logs: same results, same exceptions, same report bytes."""

import io
import os
import random
from contextlib import redirect_stdout

import pytest

from tests.oracles import bootaudit_logs, bootaudit_reference

READERS = [
    "_read_lines",
    "ap_hostname_from_run_header",
    "ap_model_from_log",
    "primary_version_check",
    "backup_version_check",
    "cnssdaemon_log_present",
    "current_boot_partition",
    "image_integrity_failed",
    "part2_mem_available_mb",
    "ap_ip_from_run_header",
]

SNIPPETS = [
    b"\r", b"\r\n", b"\n", b"\xff", b"\xe2\x82", b"\xef\xbb\xbf", b"'", b":", b",", b" ", b"\t",
    b"\xc2\xa0", b"\xe3\x80\x80", b"\x1c", b"\x0b", b"\xe2\x80\xa8", b"\xd9\xa4", b"\xe2\x84\xaa",
    b"_", b".", b"0", b"9", b"G", b"k", b"root", b"Ip='", b"ip='", b"GOT IP[", b"]",
    b"hostname='", b"<run ", b"Cisco AP Software", b"AP Running Image     :",
    b"Backup Boot Image    :", b"BOOT path-list:", b"show image integrity", b"/dev/ubivol/part2",
    b"cnssdaemon.log", b"Good", b"17.12.4.213", b"17.9.", b"part1",
]  # fmt: skip


def mutate(data: bytes, rng: random.Random) -> bytes:
    """A few random edits: snippets inserted, spans deleted or doubled, line ends changed."""
    for _ in range(rng.randrange(1, 12)):
        at = rng.randrange(len(data) + 1)
        edit = rng.randrange(4)
        if edit == 0:
            data = data[:at] + rng.choice(SNIPPETS) + data[at:]
        elif edit == 1:
            data = data[:at] + data[at + rng.randrange(1, 80) :]
        elif edit == 2:
            data = data[:at] + data[at : at + 200] + data[at:]
        else:
            data = data.replace(b"\n", rng.choice([b"\r\n", b"\r", b"\n"]))
    return data


def outcome(fn, *args):
    """The result of fn, or the exception it raised in comparable form, plus what it printed."""
    out = io.StringIO()
    try:
        with redirect_stdout(out):
            result = fn(*args)
    except Exception as e:
        result = (type(e), str(e), getattr(e, "errno", None), getattr(e, "filename", None))
    return result, out.getvalue()


def report_bytes(folder):
    """The reports in the folder, removed after reading so that the next run starts afresh."""
    found = {}
    for name in os.listdir(folder):
        if name.startswith("Status_check_results_"):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[name] = f.read()
            os.remove(path)
    return found


def assert_same_analysis(ba, folder):
    native = outcome(ba.analyze_logs, folder)
    native_reports = report_bytes(folder)
    python = outcome(bootaudit_reference.analyze_logs, folder)
    assert native == python
    assert native_reports == report_bytes(folder)
    return native


def assert_same_readers(ba, folder):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        for reader in READERS:
            expected = outcome(getattr(bootaudit_reference, reader), path)
            assert outcome(getattr(ba, reader), path) == expected, (name, reader)


@pytest.mark.parametrize("seed", range(4))
def test_generated_run_folders(ba, tmp_path, fixed_clock, seed):
    folder = str(tmp_path / f"RUN{seed}")
    bootaudit_logs.make_run_folder(folder, 60, size=4000, seed=seed)
    (records, _), _ = assert_same_analysis(ba, folder)
    assert len(records) > 0
    assert_same_readers(ba, folder)


def test_every_recovery_group_occurs_in_generated_folders(ba, tmp_path):
    folder = str(tmp_path / "RUN1")
    bootaudit_logs.make_run_folder(folder, len(bootaudit_logs.SCENARIOS), size=2000, odd=False)
    with redirect_stdout(io.StringIO()):
        records, _ = ba.analyze_logs(folder)
    recoveries = {r["recovery"] for r in records}
    assert len(recoveries) == 4  # the fifth group has no rule that fills it


@pytest.mark.parametrize("seed", range(6))
def test_mutated_logs(ba, tmp_path, fixed_clock, seed):
    rng = random.Random(seed)
    folder = tmp_path / "RUN1"
    folder.mkdir()
    for i in range(25):
        state = bootaudit_logs.random_state(rng, i)
        text = bootaudit_logs.render_log(state, rng, size=rng.choice([0, 500, 3000]))
        data = mutate(text.encode(), rng)
        (folder / f"ap{i}.log").write_bytes(data)
    assert_same_readers(ba, str(folder))
    for i in range(25):  # a field that is no number would end the whole analysis
        path = folder / f"ap{i}.log"
        if outcome(bootaudit_reference.part2_mem_available_mb, str(path))[0][0] is ValueError:
            path.unlink()
    assert_same_analysis(ba, str(folder))


@pytest.mark.parametrize(
    "extra, error",
    [
        (b"/dev/ubivol/part2 1 2 1.2.3M 4\n", ValueError),
        (b"/dev/ubivol/part2 1 2 ..G 4\n", ValueError),
    ],
)
def test_failing_folders(ba, tmp_path, fixed_clock, extra, error):
    folder = str(tmp_path / "RUN1")
    bootaudit_logs.make_run_folder(folder, 20, size=1000, seed=3)
    path = os.path.join(folder, "D_AP-0007.log")
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:  # the first free-space line decides
        f.write(extra + data)
    (result, printed) = assert_same_analysis(ba, folder)
    assert result[0] is error and printed == ""


def test_undecodable_file_name_fails_the_report_at_the_same_piece(ba, tmp_path, fixed_clock):
    folder = tmp_path / "RUN1"
    bootaudit_logs.make_run_folder(str(folder), 5, size=500, seed=2, odd=False)
    with open(os.path.join(os.fsencode(folder), b"no_header_\xff.log"), "wb") as f:
        f.write(b"Cisco AP Software, (ap1g6a), x\n/dev/ubivol/part2 1 2 3M 4\n")
    (result, _) = assert_same_analysis(ba, str(folder))
    assert result[0] is UnicodeEncodeError


def test_empty_folder(ba, tmp_path):
    assert_same_analysis(ba, str(tmp_path))


@pytest.mark.parametrize("name", READERS[1:])
def test_replaced_reader_is_called_through_the_module(ba, tmp_path, fixed_clock, monkeypatch, name):
    folder = str(tmp_path / "RUN1")
    bootaudit_logs.make_run_folder(folder, 15, size=1000, seed=5)
    calls = []
    original = getattr(ba, name)

    def spy(path):
        calls.append(path)
        return original(path)

    monkeypatch.setattr(ba, name, spy)
    assert_same_analysis(ba, folder)
    assert len(calls) == 15


ODD_READERS = [
    {"ap_hostname_from_run_header": lambda p: 42, "ap_ip_from_run_header": lambda p: None},
    {"ap_model_from_log": lambda p: ["", 1], "cnssdaemon_log_present": lambda p: "yes"},
    {"part2_mem_available_mb": lambda p: (5, 0), "image_integrity_failed": lambda p: 1},
    {"part2_mem_available_mb": lambda p: (79.995, True), "primary_version_check": lambda p: "ab"},
    {"current_boot_partition": lambda p: (None, None, None)},
    {"part2_mem_available_mb": lambda p: ("12", True)},
    {"image_integrity_failed": lambda p: True, "ap_model_from_log": lambda p: iter(["x", 0])},
]


@pytest.mark.parametrize("fakes", ODD_READERS)
def test_replaced_readers_may_return_any_objects(ba, tmp_path, fixed_clock, monkeypatch, fakes):
    folder = str(tmp_path / "RUN1")
    bootaudit_logs.make_run_folder(folder, 12, size=800, seed=6)
    for name, fake in fakes.items():
        monkeypatch.setattr(ba, name, fake)
        monkeypatch.setattr(bootaudit_reference, name, fake)
    assert_same_analysis(ba, folder)
