"""The controller session (_wlc_connect) and controller command runs (run_wlc_cmds), against a
fake session factory and a fake clock."""

import datetime
import os

import pytest

from tests.fakes import CONNECT_LOG, WLC_IP, read_bytes, text_file
from tests.public_surface import SWEEP_SURFACE, annotations

RETRIES_EXHAUSTED = f"WLC {WLC_IP} connection failed after retries"
HEADER = (
    "<run timestamp='2025-03-05T10:11:12.000123' device='eWLC' hostname='WLC-9800-1' "
    "model='eWLC-9800' version='None'>\n"
)


class FixedNow(datetime.datetime):
    @classmethod
    def now(cls, tz=None):
        return cls(2025, 3, 5, 10, 11, 12, 123)


@pytest.fixture
def fixed_now(sweep, engine, monkeypatch):
    """datetime.now() of the module, fixed once the engine has its run folder."""
    monkeypatch.setattr(sweep, "datetime", FixedNow)


class TestConnect:
    def test_session_parameters_and_paging_off(self, engine, factory, session, port, clock):
        assert engine._wlc_connect() is session
        assert [list(kwargs.items()) for kwargs in factory.calls] == [
            [
                ("device_type", "cisco_ios"),
                ("host", WLC_IP),
                ("username", "admin"),
                ("password", "s3cret"),
                ("timeout", 60),
                ("conn_timeout", 30),
                ("banner_timeout", 30),
                ("auth_timeout", 30),
            ]
        ]
        assert session.calls == [("send_command", "term len 0", {})]
        assert port.calls == [((WLC_IP,), {})]
        assert clock.sleeps == []

    def test_password_is_read_unscrambled_from_the_store(self, sweep, engine, factory):
        engine.ini.save()
        stored = open(sweep.CONFD / "config.ini", encoding="utf-8").read()
        assert "s3cret" not in stored
        engine._wlc_connect()
        assert factory.calls[0]["password"] == "s3cret"

    def test_missing_address_raises_before_anything_else(self, engine, factory, port, recorder):
        engine.ini.set("WLC", "wlc_ip", "")
        with pytest.raises(ValueError, match=r"^Missing WLC IP in config\.ini \(\[WLC\] wlc_ip\)$"):
            engine._wlc_connect()
        assert (recorder.lines, port.calls, factory.calls) == ([], [], [])

    def test_closed_port(self, engine, factory, port, recorder):
        port.open = False
        with pytest.raises(RuntimeError, match=rf"^WLC {WLC_IP} unreachable on port 22$"):
            engine._wlc_connect()
        assert recorder.lines == CONNECT_LOG[:1]
        assert factory.calls == []

    def test_three_refused_logins(self, engine, factory, clock, recorder):
        factory.failures = 3
        with pytest.raises(RuntimeError, match=f"^{RETRIES_EXHAUSTED}$"):
            engine._wlc_connect()
        assert len(factory.calls) == 3
        assert clock.sleeps == [3, 3, 3]
        assert recorder.lines == [
            *CONNECT_LOG,
            f"[WLC] Connection failed to {WLC_IP}: {RETRIES_EXHAUSTED}",
        ]

    def test_login_at_the_second_attempt(self, engine, factory, session, clock, recorder):
        factory.failures = 1
        assert engine._wlc_connect() is session
        assert clock.sleeps == [3]
        assert recorder.lines == CONNECT_LOG

    def test_failing_paging_command_is_logged_and_raised_unchanged(self, engine, session, recorder):
        error = OSError("Socket is closed")
        session.replies["term len 0"] = error
        with pytest.raises(OSError) as raised:
            engine._wlc_connect()
        assert raised.value is error
        assert recorder.lines[-1] == f"[WLC] Connection failed to {WLC_IP}: Socket is closed"
        assert ("disconnect",) not in session.calls

    def test_interrupt_is_not_retried(self, engine, factory, clock, recorder):
        factory.failures, factory.error = 3, KeyboardInterrupt()
        with pytest.raises(KeyboardInterrupt):
            engine._wlc_connect()
        assert (len(factory.calls), clock.sleeps, recorder.lines) == (1, [], CONNECT_LOG)


@pytest.mark.usefixtures("fixed_now")
class TestCommandRun:
    def output_path(self, engine, hostname="WLC-9800-1"):
        return os.path.join(engine.data_dir, f"{hostname}_outputs.txt")

    def test_output_file_with_commands_waits_confirmations_and_skipped_entries(
        self, engine, session, clock, recorder
    ):
        session.replies.update(
            {"show clock": "10:11:12 UTC", "show ap summary": "Number of APs: 0"}
        )
        session.channel = "Proceed with reload? [confirm]y"
        cmds = ["show clock", "sleep_5", " %reload% ", "sleep_0", "sleep_3601", "show ap summary"]

        path = engine.run_wlc_cmds(cmds)

        assert path == self.output_path(engine)
        assert read_bytes(path) == text_file(
            HEADER
            + "\n<cmd string='show clock'>\n\tshow clock\n10:11:12 UTC\n"
            + "\n<cmd string='sleep_5'>\n\t[SLEEP] 5 seconds delay\n"
            + "\n<cmd string='reload'>\n\treload\nProceed with reload? [confirm]y\n"
            + "\n<cmd string='show ap summary'>\n\tshow ap summary\nNumber of APs: 0\n"
        )
        assert session.calls == [
            ("send_command", "term len 0", {}),
            ("send_command", "show version | i uptime is", {"read_timeout": 60}),
            ("send_command", "show clock", {"read_timeout": 120}),
            ("write_channel", "reload\n"),
            ("write_channel", "y\n"),
            ("read_channel",),
            ("send_command", "show ap summary", {"read_timeout": 120}),
            ("disconnect",),
        ]
        assert clock.sleeps == [5, 3, 2]
        assert recorder.progress == [16, 33, 50, 66, 83, 100]
        assert recorder.lines == [
            *CONNECT_LOG,
            "[WLC] Running: show clock",
            "[SLEEP] Waiting 5s before next command...",
            "[WLC] Running: reload",
            "[SLEEP] *** Invalid sleep value: 3601s. Maximum allowed is 3600s (1 hour). "
            "Command skipped.",
            "[WLC] Running: show ap summary",
            f"[WLC] Done. Output: {path}",
        ]

    def test_empty_list_writes_the_header_only(self, engine, session, recorder):
        path = engine.run_wlc_cmds([])
        assert read_bytes(path) == text_file(HEADER)
        assert recorder.progress == []
        assert session.calls[-1] == ("disconnect",)
        assert recorder.lines[-1] == f"[WLC] Done. Output: {path}"

    @pytest.mark.parametrize(
        ("cmds", "progress"),
        [
            (["show clock"] * 3, [33, 66, 100]),
            (["sleep_0"] * 7, [14, 28, 42, 57, 71, 85, 100]),
        ],
    )
    def test_progress_truncates_count_over_total_times_100(self, engine, recorder, cmds, progress):
        engine.run_wlc_cmds(cmds)
        assert recorder.progress == progress

    def test_progress_divides_before_multiplying(self, engine, recorder):
        engine.run_wlc_cmds(["sleep_0"] * 50)
        assert recorder.progress[28] == 57  # 29 / 50 * 100 is just below 58
        assert recorder.progress[-1] == 100

    def test_two_runs_share_one_file(self, engine, session):
        session.replies["show clock"] = "10:11:12 UTC"
        first = engine.run_wlc_cmds(["show clock"])
        second = engine.run_wlc_cmds(["show clock"])
        block = HEADER + "\n<cmd string='show clock'>\n\tshow clock\n10:11:12 UTC\n"
        assert first == second
        assert read_bytes(first) == text_file(block * 2)

    def test_controller_without_uptime_line(self, engine, session):
        session.replies["show version | i uptime is"] = ""
        path = engine.run_wlc_cmds([])
        assert path == self.output_path(engine, "eWLC-9800")
        assert read_bytes(path) == text_file(HEADER.replace("WLC-9800-1", "eWLC-9800"))

    @pytest.mark.parametrize(
        ("hostname", "file_stem"),
        [
            ("../../outside", ".._.._outside"),
            ("C:\\Windows\\x", "C__Windows_x"),
            ("wlc/..", "wlc_"),
            ("WLC-9800-1", "WLC-9800-1"),
        ],
    )
    def test_hostname_from_the_device_names_no_path(self, engine, session, hostname, file_stem):
        session.replies["show version | i uptime is"] = f"{hostname} uptime is 1 day"
        path = engine.run_wlc_cmds([])
        assert path == self.output_path(engine, file_stem)
        assert sorted(os.listdir(engine.data_dir)) == [f"{file_stem}_outputs.txt"]
        assert read_bytes(path) == text_file(HEADER.replace("WLC-9800-1", hostname))

    @pytest.mark.parametrize(
        ("cmds", "error"),
        [
            (["show clock", "show boot", "show ap summary"], TimeoutError),
            (["show clock", 5, "show ap summary"], TypeError),
        ],
        ids=["command-fails", "not-text"],
    )
    def test_an_error_ends_the_run_and_keeps_what_was_written(
        self, engine, session, recorder, cmds, error
    ):
        session.replies.update({"show clock": "10:11:12 UTC", "show boot": TimeoutError("slow")})
        with pytest.raises(error, match="slow|argument 'cmd' must be str"):
            engine.run_wlc_cmds(cmds)
        text = read_bytes(self.output_path(engine)).decode()
        assert text.startswith(HEADER.replace("\n", os.linesep))
        assert "show ap summary" not in text and "10:11:12 UTC" in text
        assert ("disconnect",) not in session.calls
        assert recorder.progress == [33]
        assert not recorder.lines[-1].startswith("[WLC] Done.")

    def test_sftp_password_is_sent_but_shown_masked(self, engine, session, recorder):
        # Masked as the AP poller masks it: the command, and the password wherever the device
        # echoes it; typed with a confirmation, the command is masked the same way.
        session.replies["ip sftp password s3cr3t pass"] = "% echoed s3cr3t pass"
        session.channel = "ip sftp password p2\r\n[confirm]y"
        path = engine.run_wlc_cmds(["ip sftp password s3cr3t pass", "%ip sftp password p2%"])
        assert session.calls[2:5] == [
            ("send_command", "ip sftp password s3cr3t pass", {"read_timeout": 120}),
            ("write_channel", "ip sftp password p2\n"),
            ("write_channel", "y\n"),
        ]
        masked = "\n<cmd string='ip sftp password ********'>\n\tip sftp password ********\n"
        assert read_bytes(path) == text_file(
            HEADER
            + masked
            + "% echoed ********\n"
            + masked
            + "ip sftp password ********\r\n[confirm]y\n"
        )
        assert recorder.lines[2:4] == ["[WLC] Running: ip sftp password ********"] * 2

    def test_every_spelling_of_the_sftp_password_is_shown_masked(self, engine, session, recorder):
        cmds = ["IP SFTP PASSWORD s3cr3t", "ip  sftp\tpass s3cr3t", "ip sftp p s3cr3t"]
        session.replies.update({cmd: "% echoed s3cr3t" for cmd in cmds})
        path = engine.run_wlc_cmds(cmds)
        assert [call[1] for call in session.calls[2:5]] == cmds
        shown = ["IP SFTP PASSWORD ********", "ip  sftp\tpass ********", "ip sftp p ********"]
        blocks = "".join(f"\n<cmd string='{cmd}'>\n\t{cmd}\n% echoed ********\n" for cmd in shown)
        assert read_bytes(path) == text_file(HEADER + blocks)
        assert recorder.lines[2:5] == [f"[WLC] Running: {cmd}" for cmd in shown]

    @pytest.mark.parametrize("cmds", [("show clock",), None, "show clock"])
    def test_command_list_must_be_a_list(self, engine, factory, cmds):
        with pytest.raises(TypeError, match="argument 'wlc_cmds' must be list"):
            engine.run_wlc_cmds(cmds)
        assert factory.calls == []


def test_method_annotations(sweep):
    for method in ("_wlc_connect", "run_wlc_cmds"):
        fn = getattr(sweep.SweepCore, method)
        assert fn.__annotations__ == annotations(SWEEP_SURFACE[f"SweepCore.{method}"])
