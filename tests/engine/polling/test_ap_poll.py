"""_poll_one_ap: the poll of one AP, its status tuple, its log lines and its log file."""

import os
from datetime import datetime
from types import SimpleNamespace

import pytest

from tests.fakes import INVENTORY, VERSION

IP = "10.0.0.1"
NOW = datetime(2025, 3, 5, 14, 7, 9, 123456)
STAMP = "2025-03-05 14:07:09"


@pytest.fixture
def fixed_now(sweep, monkeypatch):
    class FixedDateTime(datetime):
        moment = NOW

        @classmethod
        def now(cls, tz=None):
            return cls.moment

    monkeypatch.setattr(sweep, "datetime", FixedDateTime)
    return FixedDateTime


@pytest.fixture
def row(sweep):
    return sweep.ApRow(IP, "AIR-AP2802I", "AP 01/2")


@pytest.fixture
def poll(engine, fleet, clock, fixed_now, row):
    """Polls `row` with the given commands; the AP answers from the fleet table."""

    def run(cmds, device="D", **behaviour):
        if IP not in fleet.aps:
            fleet.add(IP, **behaviour)
        return engine._poll_one_ap(0, row, device, cmds)

    return run


def log_text(engine, name="D_AP_01_2.log"):
    with open(os.path.join(engine.data_dir, name), encoding="utf-8", newline="") as f:
        return f.read()


def header(model="C9120AXI-B", version="17.9.4.27", serial="FCW1234ABCD", device="D",
           stamp="2025-03-05T14:07:09.123456"):  # fmt: skip
    return (
        f"<run timestamp='{stamp}' device='{device}' hostname='AP 01/2' model='{model}' "
        f"version='{version}' Ip='{IP}' SN='{serial}'>\n"
    )


CLOCK_BLOCK = "\n<cmd string='show clock'>\n\tshow clock\nshow clock output\n"


def command_line(cmd):
    return f"{STAMP} | {IP}        | AP 01/2         | {cmd}"


def test_poll_runs_waits_confirmed_and_ordinary_commands(poll, engine, fleet, clock, lines, row):
    fleet.add(IP, reads=["Proceed with reload? [confirm]y\n"])
    status = poll(["sleep_5", "%reload%", "  show clock  "])

    assert status == (0, IP, "AIR-AP2802I-E-K9", "Success")
    assert row.model == "C9120AXI-B"
    assert log_text(engine) == (
        header()
        + "\n<cmd string='sleep_5'>\n\t[SLEEP] 5 seconds delay\n"
        + "\n<cmd string='reload'>\n\treload\n"
        + "Proceed with reload? [confirm]y\n\n"
        + "\n<cmd string='show clock'>\n\tshow clock\n"
        + "show clock output\n"
    )
    assert lines == [
        f"[AP] (1) Connecting {IP} (AP 01/2) AIR-AP2802I ...",
        "[SLEEP] Waiting 5s before next command...",
        command_line("reload"),
        command_line("show clock"),
    ]
    conn = fleet.session(IP)
    assert conn.calls == [
        ("enable",),
        ("send_command", "terminal length 0", 30),
        ("send_command", "show inventory", 120),
        ("send_command", "show version", 120),
        ("write", "reload\n"),
        ("write", "y\n"),
        ("read",),
        ("send_command", "show clock", 180),
    ]
    assert clock.sleeps == [5, 3, 2]
    assert conn.disconnects == 1
    assert engine._open_sessions == [conn]
    assert fleet.attempts == [
        {
            "device_type": "cisco_ios",
            "host": IP,
            "username": "apuser",
            "password": "ap-secret",
            "secret": "en-secret",
            "timeout": 60,
            "conn_timeout": 30,
            "banner_timeout": 30,
            "auth_timeout": 30,
            "fast_cli": False,
        }
    ]


def test_poll_with_no_commands_identifies_and_disconnects(poll, engine, fleet):
    assert poll([]) == (0, IP, "AIR-AP2802I-E-K9", "Success")
    assert log_text(engine) == header()
    assert fleet.session(IP).disconnects == 1


def test_poll_timestamp_without_microseconds(poll, engine, fixed_now):
    fixed_now.moment = NOW.replace(microsecond=0)
    poll([])
    assert log_text(engine).startswith("<run timestamp='2025-03-05T14:07:09' device=")


def test_poll_transfer_runs_interactively_with_the_file_server_login(poll, engine, fleet, lines):
    cmd = "copy sftp://10.9.9.9/ap.tar flash:ap.tar"
    fleet.add(IP, reads=[cmd + "\nPassword: ", "\n12345 bytes copied\nAP-01#"])
    assert poll([cmd])[3] == "Success"
    conn = fleet.session(IP)
    assert conn.writes == [cmd + "\n", "ftp-secret\n"]
    assert log_text(engine) == (
        header()
        + f"\n<cmd string='{cmd}'>\n\t{cmd}\n"
        + "\n[IMAGE DOWNLOAD] Result: AP-01#\n"
        + "\n12345 bytes copied\nAP-01#\n"
    )
    assert lines[-1] == "[IMAGE DOWNLOAD] Result: 12345 bytes copied"


def test_poll_transfer_masks_the_file_server_password_the_device_echoes(poll, engine, fleet, lines):
    cmd = "copy sftp://10.9.9.9/ap.tar flash:ap.tar"
    fleet.add(IP, reads=[cmd + "\nPassword: ", "ftp-secret\n", "12345 bytes copied\nAP-01#"])
    assert poll([cmd])[3] == "Success"
    assert fleet.session(IP).writes == [cmd + "\n", "ftp-secret\n"]
    assert log_text(engine).endswith(
        "\n[IMAGE DOWNLOAD] Result: AP-01#\n" + "********\n12345 bytes copied\nAP-01#\n"
    )
    assert "ftp-secret" not in log_text(engine)
    assert "********\n" in lines
    assert not any("ftp-secret" in line for line in lines)


def test_poll_transfer_on_a_session_the_device_closes_fails_the_ap(poll, engine, fleet, clock):
    cmd = "copy sftp://10.9.9.9/ap.tar flash:ap.tar"
    start = clock.now
    status = poll([cmd, "show clock"], reads=[cmd + "\n", "Accessing...\n!!!!"], drops="closed")
    assert status == (0, IP, "C9120AXI-B", "Fail: Session closed by the device")
    assert clock.now - start < 10
    assert fleet.session(IP).sent == ["terminal length 0", "show inventory", "show version"]


@pytest.mark.parametrize(
    ("cmd", "kind", "timeout"),
    [
        ("archive download-sw /reload tftp://10.9.9.9/ap.tar", "send", 3600),
        ("ARCHIVE DOWNLOAD-SW tftp://h/ap.tar", "send", 3600),
        ("copy tftp://h/ap.tar flash:ap.tar", "send", 180),
        ("archive download-sw /reload sftp://10.9.9.9/ap.tar", "transfer", None),
        ("copy SCP://h/ap.tar flash:ap.tar", "transfer", None),
        ("%copy scp://h/ap.tar flash:ap.tar%", "transfer", None),
    ],
)
def test_poll_chooses_how_a_command_runs(poll, fleet, cmd, kind, timeout):
    fleet.add(IP, reads=["archive done\n"])
    assert poll([cmd])[3] == "Success"
    conn = fleet.session(IP)
    sent = cmd.strip("%")
    if kind == "send":
        assert conn.calls[-1] == ("send_command", sent, timeout)
    else:
        assert conn.writes == [sent + "\n"]
        assert conn.sent == ["terminal length 0", "show inventory", "show version"]


@pytest.mark.parametrize(
    ("cmd", "shown"),
    [
        ("ip sftp password s3cr3t pass", "ip sftp password ********"),
        ("IP  SFTP\tpass s3cr3t pass", "IP  SFTP\tpass ********"),
        ("ip sftp p s3cr3t pass", "ip sftp p ********"),
    ],
)
def test_poll_masks_the_sftp_password_in_log_lines_and_file(poll, engine, fleet, lines, cmd, shown):
    fleet.add(IP, outputs={cmd: f"{cmd}\n% echoed s3cr3t pass"})
    assert poll([f"  {cmd} "])[3] == "Success"
    assert fleet.session(IP).sent[-1] == cmd
    assert lines[-1] == command_line(shown)
    text = log_text(engine)
    assert "s3cr3t" not in text
    assert text.endswith(f"\n<cmd string='{shown}'>\n\t{shown}\n{shown}\n% echoed ********\n")


def test_poll_skips_rejected_and_zero_waits(poll, engine, fleet, clock, lines):
    assert poll(["sleep_0", "sleep_4000", "show clock"])[3] == "Success"
    assert (
        log_text(engine)
        == header() + "\n<cmd string='show clock'>\n\tshow clock\nshow clock output\n"
    )
    assert clock.sleeps == []
    assert "[SLEEP] *** Invalid sleep value: 4000s." in lines[1]
    assert fleet.session(IP).sent[-1] == "show clock"


def test_poll_wait_block_says_sleep_for_a_pause_entry(poll, engine):
    poll(["pause(07)"])
    assert log_text(engine) == header() + "\n<cmd string='sleep_7'>\n\t[SLEEP] 7 seconds delay\n"


def test_poll_unreachable_ap_exhausts_its_connection_attempts(
    poll, engine, fleet, clock, lines, port_checks
):
    calls, closed = port_checks
    closed.add(IP)
    assert poll(["show clock"], refused_logins=3) == (
        0, IP, "AIR-AP2802I", "Fail: Connection retries exhausted",
    )  # fmt: skip
    assert calls == [(IP, 22, 5)]
    assert lines == [
        f"[AP] (1) Connecting {IP} (AP 01/2) AIR-AP2802I ...",
        f"[AP] {IP} SSH check slow, trying anyway...",
    ]
    assert len(fleet.attempts) == 3
    assert clock.sleeps == [3, 3, 3]
    assert not os.path.exists(os.path.join(engine.data_dir, "D_AP_01_2.log"))
    assert engine._open_sessions == []


def test_poll_connects_on_the_third_attempt(poll, fleet, clock):
    assert poll([], refused_logins=2)[3] == "Success"
    assert clock.sleeps == [3, 3]


def test_poll_cancelled_before_the_first_entry(poll, engine, fleet):
    engine._shutdown_event.set()
    assert poll(["show clock"]) == (0, IP, "C9120AXI-B", "Cancelled")
    conn = fleet.session(IP)
    assert conn.sent == ["terminal length 0", "show inventory", "show version"]
    assert conn.disconnects == 0
    assert engine._open_sessions == [conn]
    assert log_text(engine) == header()


def test_poll_cancelled_between_entries(poll, engine, fleet):
    class Event:
        def __init__(self):
            self.tests = 0

        def is_set(self):
            self.tests += 1
            return self.tests > 1

    engine._shutdown_event = Event()
    assert poll(["show clock", "show ip"])[3] == "Cancelled"
    assert fleet.session(IP).sent[-1] == "show clock"


def test_poll_failing_command_ends_the_ap(poll, engine, fleet):
    status = poll(["show clock", "show ip"], outputs={"show clock": TimeoutError("Read timed out")})
    assert status == (0, IP, "C9120AXI-B", "Fail: Read timed out")
    conn = fleet.session(IP)
    assert conn.sent[-1] == "show clock"
    assert conn.disconnects == 0
    assert engine._open_sessions == [conn]
    assert log_text(engine).endswith("\n<cmd string='show clock'>\n\tshow clock\n")


@pytest.mark.parametrize(
    ("behaviour", "cmds", "status"),
    [
        ({"reads": []}, ["copy scp://h/f flash:f"], "Fail: Command timed out"),
        ({"outputs": {"show version": None}}, [], "Fail: expected string or bytes-like object"),
    ],
)
def test_poll_errors_become_fail_statuses(poll, behaviour, cmds, status):
    assert poll(cmds, **behaviour)[3].startswith(status)


def test_poll_enable_refused_fails_the_ap(poll, engine, fleet, sweep, monkeypatch):
    fleet.add(IP)

    def refuse(self):
        raise ValueError("Failed to enter enable mode.")

    monkeypatch.setattr(type(fleet), "__call__", _with_enable(type(fleet).__call__, refuse))
    assert poll([]) == (0, IP, "AIR-AP2802I", "Fail: Failed to enter enable mode.")


def _with_enable(make, enable):
    def call(self, **params):
        session = make(self, **params)
        session.enable = enable.__get__(session)
        return session

    return call


def test_poll_log_outlet_error_fails_the_ap(poll, engine):
    calls = []

    def log_cb(line):
        calls.append(line)
        if len(calls) > 1:
            raise OSError("log outlet gone")

    engine.log_cb = log_cb
    assert poll(["show clock"])[3] == "Fail: log outlet gone"


@pytest.mark.parametrize(
    ("outputs", "status_model", "model", "version", "serial"),
    [
        ({}, "AIR-AP2802I-E-K9", "C9120AXI-B", "17.9.4.27", "FCW1234ABCD"),
        ({"show inventory": "PID: X-1, VID: V01\n"}, "X-1", "C9120AXI-B", "17.9.4.27", "UNKNOWN"),
        ({"show inventory": "SN: Q1\n"}, "C9120AXI-B", "C9120AXI-B", "17.9.4.27", "Q1"),
        ({"show version": "Model Number : unknown\n"}, "AIR-AP2802I-E-K9", "AIR-AP2802I",
         "UNKNOWN", "FCW1234ABCD"),
        ({"show inventory": "", "show version": ""}, "AIR-AP2802I", "AIR-AP2802I", "UNKNOWN",
         "UNKNOWN"),
    ],
)  # fmt: skip
def test_poll_identification(poll, engine, row, outputs, status_model, model, version, serial):
    assert poll([], outputs=dict(outputs)) == (0, IP, status_model, "Success")
    assert row.model == model
    assert log_text(engine) == header(model=model, version=version, serial=serial)


# (text of both "show inventory" and "show version", the status's model: the PID or else the
# model, the row's model: the model number or else the row's own, version, serial number), as the
# runtime's patterns read them: "SN:", "PID:", "AP Running Image :" and "Model Number :", each
# with any white space (Unicode blanks and line ends too) around the colon.
IDENTITIES = [
    (INVENTORY, "AIR-AP2802I-E-K9", "AIR-AP2802I", "UNKNOWN", "FCW1234ABCD"),
    (VERSION, "C9120AXI-B", "C9120AXI-B", "17.9.4.27", "UNKNOWN"),
    ("SN:\n\t  abc12-x SN: zz", "AIR-AP2802I", "AIR-AP2802I", "UNKNOWN", "abc12"),
    ("SN: -- SN:\u2003K9\u00e9", "AIR-AP2802I", "AIR-AP2802I", "UNKNOWN", "K9"),
    ("PID:\u3000AIR-1-2_3 PID:x", "AIR-1-2", "AIR-AP2802I", "UNKNOWN", "UNKNOWN"),
    ("PID: , PID: -A-", "-A-", "AIR-AP2802I", "UNKNOWN", "UNKNOWN"),
    ("AP Running Image\u00a0:\u2028\n  17.3.1 \r\nnext", "AIR-AP2802I", "AIR-AP2802I", "17.3.1",
     "UNKNOWN"),
    ("AP Running Image - AP Running Image : \n", "AIR-AP2802I", "AIR-AP2802I", "", "UNKNOWN"),
    ("AP Running Image\n : 8.10 (beta)", "AIR-AP2802I", "AIR-AP2802I", "8.10 (beta)", "UNKNOWN"),
    ("model number : \nModel\tNumber:C9130\u00e9-x y", "Model", "Model", "UNKNOWN", "UNKNOWN"),
    ("MODEL NUMBER: X model  number:  AIR\u2009AP", "AIR", "AIR", "UNKNOWN", "UNKNOWN"),
    ("Modelnumber: X Model Number ", "AIR-AP2802I", "AIR-AP2802I", "UNKNOWN", "UNKNOWN"),
    ("\udcff SN:\udcffA1", "AIR-AP2802I", "AIR-AP2802I", "UNKNOWN", "UNKNOWN"),
]  # fmt: skip


@pytest.mark.parametrize(("text", "status_model", "model", "version", "serial"), IDENTITIES)
def test_poll_identification_matches_the_runtime_patterns(
    poll, engine, row, text, status_model, model, version, serial
):
    status = poll([], outputs={"show inventory": text, "show version": text})
    assert status == (0, IP, status_model, "Success")
    assert row.model == model
    expected = header(model=model, version=version, serial=serial)
    assert log_text(engine).encode("utf-8", "ignore") == expected.encode("utf-8", "ignore")


def test_poll_paging_falls_back_to_the_short_form_and_tolerates_its_failure(poll, fleet):
    failing = {"terminal length 0": OSError("no"), "term len 0": OSError("no either")}
    assert poll([], outputs=failing)[3] == "Success"
    assert fleet.session(IP).sent[:2] == ["terminal length 0", "term len 0"]


def test_poll_paging_fallback_through_the_timing_send(poll, fleet):
    outputs = {("send_command", "terminal length 0"): OSError("Pattern not detected")}
    assert poll([], outputs=outputs)[3] == "Success"
    assert ("send_command_timing", "terminal length 0", 30) in fleet.session(IP).calls


@pytest.mark.parametrize(
    ("device", "name", "file_name"),
    [
        ("D", "AP 01/2", "D_AP_01_2.log"),
        ("../up\\and\0out", "AP 01/2", ".._up_and_out_AP_01_2.log"),
        ("/abs", "AP 01/2", "_abs_AP_01_2.log"),
        ("wlc:01 é", "", "wlc:01 é_UNKNOWN.log"),
    ],
)
def test_poll_log_file_name_stays_in_the_run_folder(poll, engine, row, device, name, file_name):
    row.name = name
    poll([], device=device)
    assert os.listdir(engine.data_dir) == [file_name]
    assert f"device='{device}' hostname='{name}'" in log_text(engine, file_name)


def test_poll_log_file_name_without_drive_letters_where_paths_have_them(
    poll, engine, sweep, monkeypatch
):
    monkeypatch.setattr(sweep, "os", SimpleNamespace(name="nt", path=os.path))
    poll([], device="C:x")
    assert os.listdir(engine.data_dir) == ["C_x_AP_01_2.log"]


def test_poll_same_ap_twice_appends_two_run_records(poll, engine, row):
    poll(["show clock"])
    poll(["show clock"])
    record = header() + "\n<cmd string='show clock'>\n\tshow clock\nshow clock output\n"
    assert (
        log_text(engine)
        == header(model="AIR-AP2802I").replace("AIR-AP2802I", "C9120AXI-B")
        + record[len(header()) :]
        + record
    )


def test_poll_calls_its_helpers_through_the_object(poll, engine, fleet):
    seen = []
    original = engine._ap_send_command

    def spy(conn, cmd, read_timeout):
        seen.append(cmd)
        return original(conn, cmd, read_timeout)

    engine._ap_send_command = spy
    engine.SpecialCmdCheck = lambda cmd: (False, cmd.upper(), False, 0)
    poll(["show clock"])
    assert seen == ["terminal length 0", "show inventory", "show version", "SHOW CLOCK"]


@pytest.mark.parametrize(
    ("args", "message"),
    [
        ((0, None, "D", ("show clock",)), "cmds"),
        ((0, None, None, []), "device"),
        (("0", None, "D", []), "idx"),
    ],
)
def test_poll_argument_checks(engine, args, message):
    with pytest.raises(TypeError, match=message):
        engine._poll_one_ap(*args)


def test_poll_idx_is_converted(poll, engine, fleet, row):
    fleet.add(IP)
    assert engine._poll_one_ap(4.9, row, "D", [])[0] == 4
