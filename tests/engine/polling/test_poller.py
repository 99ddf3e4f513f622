"""run_ap_poller: the per-AP polls on a thread pool, and what the host is told about them."""

import threading
from pathlib import Path

import pytest

from tests.fakes import FakeIni

PLACEHOLDER = ("", "", "")


@pytest.fixture
def rows(sweep):
    return [sweep.ApRow(f"10.0.0.{i}", f"M{i}", f"AP{i}") for i in range(3)]


@pytest.fixture
def updates(engine):
    calls = []
    engine.ap_update_cb = lambda *args: calls.append(args)
    return calls


@pytest.fixture
def progress(engine):
    values = []
    engine.progress_cb = values.append
    return values


def polls_returning(engine, statuses, calls=None):
    """Replaces the per-AP poll: row i ends with statuses[i] (an exception is raised)."""

    def poll(idx, ap, device, cmds):
        if calls is not None:
            calls.append((idx, ap, device, cmds))
        status = statuses[idx]
        if isinstance(status, BaseException):
            raise status
        return (idx, ap.ip, "inv-" + ap.model, status)

    engine._poll_one_ap = poll


def mode_line(mode, cmds):
    return f"[AP] Mode={mode} | Commands to run: {cmds}"


def test_poller_empty_row_list(engine, lines, progress, pools):
    assert engine.run_ap_poller([], "D", ["show clock"]) == []
    assert lines == [
        mode_line("AP Custom Cmd List", "['show clock']"),
        "ApFilteredCnt=0 -> MAX_WORKERS=1",
        "[AP] Done. Success=0 Fail=0 Time=0s",
    ]
    assert progress == []
    assert pools[0].kwargs == {"max_workers": 1}


def test_poller_counts_and_reports_every_result(engine, rows, lines, progress, updates, pools):
    calls = []
    statuses = ["Success", "Fail: Connection retries exhausted", "Cancelled"]
    polls_returning(engine, statuses, calls)
    cmds = ["show clock"]
    results = engine.run_ap_poller(rows, "D", cmds)

    assert results == [
        ("10.0.0.0", "inv-M0", "Success"),
        ("10.0.0.1", "inv-M1", "Fail: Connection retries exhausted"),
        ("10.0.0.2", "inv-M2", "Cancelled"),
    ]
    assert (engine.success, engine.failed) == (1, 2)
    assert progress == [33, 66, 100]
    assert sorted(updates) == [
        (0, "10.0.0.0", "inv-M0", "Success", "AP0"),
        (1, "10.0.0.1", "inv-M1", "Fail: Connection retries exhausted", "AP1"),
        (2, "10.0.0.2", "inv-M2", "Cancelled", "AP2"),
    ]
    assert sorted(c[0] for c in calls) == [0, 1, 2]
    assert all(c[1] is rows[c[0]] and c[2] == "D" and c[3] is cmds for c in calls)
    assert lines[1] == "ApFilteredCnt=3 -> MAX_WORKERS=3"
    assert lines[-1] == "[AP] Done. Success=1 Fail=2 Time=0s"
    assert engine.executor is None
    assert pools[0].shutdowns == [False]


def test_poller_progress_truncates_after_dividing(engine, sweep, progress, pools):
    rows = [sweep.ApRow(f"10.0.{i // 250}.{i % 250}", "M", "N") for i in range(100)]
    polls_returning(engine, ["Success"] * 100)
    engine.run_ap_poller(rows, "D", [])
    # k / 100 * 100 in floating point falls just below k for 29, 57 and 58.
    assert progress == [
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
        21, 22, 23, 24, 25, 26, 27, 28, 28, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
        41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 56, 57, 59, 60,
        61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80,
        81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100,
    ]  # fmt: skip
    assert progress[28] == 28 and progress[56] == 56
    assert engine.success == 100


def test_poller_raising_poll_is_a_failed_task(engine, rows, lines, progress, updates, pools):
    polls_returning(engine, ["Success", RuntimeError("boom"), "SUCCESS (again)"])
    results = engine.run_ap_poller(rows, "D", [])
    assert results[1] == PLACEHOLDER
    assert "[AP] task exception: boom" in lines
    assert (1, rows[1].ip, rows[1].model, "Failed", rows[1].name) in updates
    assert (engine.success, engine.failed) == (2, 1)
    assert sorted(progress) == [33, 66, 100]


def test_poller_real_polls_with_bad_arguments_are_failed_tasks(engine, rows, lines, updates):
    results = engine.run_ap_poller(rows, "D", ("show clock",))
    assert results == [PLACEHOLDER] * 3
    assert sum(line.startswith("[AP] task exception: ") for line in lines) == 3
    assert sorted(u[3] for u in updates) == ["Failed"] * 3
    assert engine.failed == 3


@pytest.mark.parametrize(
    ("name", "shown"), [("AP1", "AP1"), ("", ""), (None, ""), (0, "")], ids=repr
)
def test_poller_update_carries_the_row_name(engine, sweep, updates, name, shown):
    polls_returning(engine, ["Success"])
    engine.run_ap_poller([sweep.ApRow("10.0.0.1", "M", name)], "D", [])
    assert updates == [(0, "10.0.0.1", "inv-M", "Success", shown)]


def test_poller_update_for_a_row_without_name(engine, updates):
    class Row:
        ip, model = "10.0.0.1", "M"

    polls_returning(engine, [RuntimeError("x")])
    engine.run_ap_poller([Row()], "D", [])
    assert updates == [(0, "10.0.0.1", "M", "Failed", "")]


def test_poller_update_callback_errors_are_ignored(engine, rows, progress):
    def update(*args):
        raise ValueError("host table gone")

    engine.ap_update_cb = update
    polls_returning(engine, ["Success", RuntimeError("x"), "Cancelled"])
    engine.run_ap_poller(rows, "D", [])
    assert (engine.success, engine.failed) == (1, 2)
    assert len(progress) == 3


def test_poller_progress_callback_error_ends_the_run_after_releasing_the_pool(
    engine, rows, lines, pools
):
    def progress(pct):
        raise OSError("progress bar gone")

    engine.progress_cb = progress
    polls_returning(engine, ["Success"] * 3)
    with pytest.raises(OSError, match="progress bar gone"):
        engine.run_ap_poller(rows, "D", [])
    assert engine.executor is None
    assert pools[0].shutdowns == [False]
    assert not any(line.startswith("[AP] Done.") for line in lines)


@pytest.mark.parametrize(
    "result",
    [(7, "ip", "m", "Success"), (0, "ip", "m", None), ("0", "ip", "m", "Success")],
    ids=["position outside", "status not text", "position not a number"],
)
def test_poller_malformed_results_raise_out_of_the_run(engine, rows, result, pools):
    engine._poll_one_ap = lambda idx, ap, device, cmds: result
    with pytest.raises(
        (IndexError, AttributeError, TypeError),
        match="index out of range|has no attribute 'lower'|indices must be integers",
    ):
        engine.run_ap_poller(rows, "D", [])
    assert engine.executor is None


def test_poller_negative_position_stores_as_a_list_index_does(engine, rows):
    engine._poll_one_ap = lambda idx, ap, device, cmds: (-1, "ip", "m", "Success")
    results = engine.run_ap_poller(rows[:1], "D", [])
    assert results == [("ip", "m", "Success")]


def test_poller_result_with_wrong_length_is_a_failed_task(engine, rows, lines):
    engine._poll_one_ap = lambda idx, ap, device, cmds: (idx, "ip", "m")
    engine.run_ap_poller(rows[:1], "D", [])
    assert "[AP] task exception: not enough values to unpack (expected 4, got 3)" in lines
    assert engine.failed == 1


def test_poller_resets_its_counters_every_run(engine, rows):
    polls_returning(engine, ["Success"] * 3)
    engine.run_ap_poller(rows, "D", [])
    engine.run_ap_poller(rows[:1], "D", [])
    assert (engine.success, engine.failed) == (1, 0)


def test_poller_keeps_its_pool_in_executor_while_it_runs(engine, rows, pools):
    seen = []

    def poll(idx, ap, device, cmds):
        seen.append(engine.executor)
        return (idx, ap.ip, ap.model, "Success")

    engine._poll_one_ap = poll
    engine.run_ap_poller(rows, "D", [])
    assert seen == [pools[0]] * 3
    assert engine.executor is None


def test_poller_elapsed_time_is_truncated(engine, rows, lines, clock):
    def poll(idx, ap, device, cmds):
        clock.sleep(19.97)
        return (idx, ap.ip, ap.model, "Success")

    engine._poll_one_ap = poll
    engine.run_ap_poller(rows, "D", [])
    assert lines[-1] == "[AP] Done. Success=3 Fail=0 Time=59s"


SFTP = {"ftp_proto": "SFTP", "ftp_addr": "S", "ftp_path": "/i/ap.tar"}
SFTP_LOGIN = {"ftp_user": "fu", "ftp_pasw": "s3cr3t"}


def test_poller_image_download_without_commands_uses_the_file_server_list(
    engine, rows, lines, fleet, clock
):
    engine.ini = FakeIni({"FTP": {**SFTP, **SFTP_LOGIN}})
    for r in rows:
        fleet.add(r.ip, reads=["Password: ", "archive done\n"])
    results = engine.run_ap_poller(rows, "D", [], "AP Image Download")
    assert [r[2] for r in results] == ["Success"] * 3
    shown = [
        "ip sftp username fu",
        "ip sftp password ********",
        "copy sftp://S/i/ap.tar flash:ap.tar",
    ]
    assert lines[0] == mode_line("AP Image Download", str(shown))
    assert not any("s3cr3t" in line for line in lines)
    conn = fleet.session(rows[0].ip)
    assert conn.sent[-2:] == ["ip sftp username fu", "ip sftp password s3cr3t"]
    assert conn.writes == ["copy sftp://S/i/ap.tar flash:ap.tar\n", "s3cr3t\n"]
    assert "s3cr3t" not in (Path(engine.data_dir) / "D_AP0.log").read_text()


@pytest.mark.parametrize(
    ("mode", "cmds", "expected"),
    [
        ("AP Image Download", None, ["copy tftp://S/i/ap.tar flash:ap.tar"]),
        ("AP Image Download", ["show clock"], ["show clock"]),
        ("AP Custom Cmd List", [], []),
        ("AP Flash Checker", [], []),
    ],
)
def test_poller_command_list_by_mode(engine, rows, mode, cmds, expected):
    engine.ini = FakeIni({"FTP": {"ftp_addr": "S", "ftp_path": "/i/ap.tar"}})
    calls = []
    polls_returning(engine, ["Success"] * 3, calls)
    engine.run_ap_poller(rows, "D", cmds, ap_mode=mode)
    assert all(c[3] == expected for c in calls)
    if cmds:
        assert all(c[3] is cmds for c in calls)


@pytest.mark.parametrize(
    ("cmds", "shown"),
    [
        (["ip sftp password pw"], "['ip sftp password ********']"),
        ([" ip sftp password pw "], "[' ip sftp password ********']"),
        (["%ip sftp password pw%"], "['%ip sftp password ********']"),
        (["IP SFTP PASSWORD pw", 5], "['IP SFTP PASSWORD ********', 5]"),
        (
            ["ip  sftp\tpass pw", "%ip sftp p pw%"],
            "['ip  sftp\\tpass ********', '%ip sftp p ********']",
        ),
        (
            ["ip sftp username pw", "ip sftp passwords pw"],
            "['ip sftp username pw', 'ip sftp passwords pw']",
        ),
        (("ip sftp password pw",), "('ip sftp password ********',)"),
        (None, "None"),
    ],
)
def test_poller_mode_line_masks_the_sftp_password(engine, lines, cmds, shown):
    engine.run_ap_poller([], "D", cmds)
    assert lines[0] == mode_line("AP Custom Cmd List", shown)


def test_poller_shutdown_before_submission(engine, rows, lines, progress, pools):
    calls = []
    polls_returning(engine, ["Success"] * 3, calls)
    engine.shutdown()
    assert engine.run_ap_poller(rows, "D", []) == [PLACEHOLDER] * 3
    assert calls == [] and progress == []
    assert lines[2:] == [
        "[AP] shutdown requested before submitting all tasks",
        "[AP] Done. Success=0 Fail=0 Time=0s",
    ]


def test_poller_shutdown_during_collection(engine, rows, lines, progress, updates, pools):
    def poll(idx, ap, device, cmds):
        engine.shutdown()
        return (idx, ap.ip, ap.model, "Success")

    engine._poll_one_ap = poll
    assert engine.run_ap_poller(rows, "D", []) == [PLACEHOLDER] * 3
    assert lines.count("[AP] shutdown requested during polling; stopping result handling.") == 1
    assert progress == [] and updates == []
    assert engine.executor is None
    assert lines[-1] == "[AP] Done. Success=0 Fail=0 Time=0s"


def test_poller_callbacks_run_on_the_calling_thread(engine, rows, pools):
    threads = set()
    engine.progress_cb = lambda pct: threads.add(threading.get_ident())
    engine.ap_update_cb = lambda *args: threads.add(threading.get_ident())
    polls_returning(engine, ["Success", RuntimeError("x"), "Cancelled"])
    engine.run_ap_poller(rows, "D", [])
    assert threads == {threading.get_ident()}


def test_poller_signature(sweep):
    import inspect

    sig = inspect.signature(sweep.SweepCore.run_ap_poller)
    assert list(sig.parameters) == ["self", "ap_rows", "device", "ap_cmds", "ap_mode"]
    assert sig.parameters["ap_mode"].default == "AP Custom Cmd List"
