"""run_command_interactive: a prompting command on the raw channel of an AP session."""

import pytest

from tests.fakes import FakeAp, FakeApSession

COPY = "copy sftp://10.1.1.1/images/ap.tar flash:ap.tar"
DOWNLOAD = "archive download-sw /reload tftp://10.1.1.1/ap.tar"


def session(reads, base_prompt="AP-01", drops=None):
    return FakeApSession(FakeAp(reads=list(reads), base_prompt=base_prompt, drops=drops), {})


def result_line(message):
    return "[IMAGE DOWNLOAD] Result: " + message


def test_image_download_logs_the_first_progress_run_of_each_read(engine, lines, clock):
    conn = session(["!!!!!", "..... more !!", "writing\n", "!!\n", "archive done\nAP-01#"])
    out = engine.run_command_interactive(conn, DOWNLOAD)
    assert lines == ["!!!!!", ".....", "!!", result_line("archive done")]
    assert out == "!!!!!..... more !!writing\n!!\narchive done\nAP-01#"
    assert conn.writes == [DOWNLOAD + "\n"]
    assert clock.sleeps == [1] * 5


def test_other_commands_log_every_nonempty_read_whole(engine, lines, clock):
    conn = session(["copying ...\n", "", "!!\n", "Image transfer complete\nAP-01#"])
    engine.run_command_interactive(conn, COPY)
    assert lines == [
        "copying ...\n",
        "!!\n",
        "Image transfer complete\nAP-01#",
        result_line("Image transfer complete"),
    ]


def test_prompts_are_answered_and_the_buffer_starts_afresh(engine, lines, clock):
    conn = session(
        [
            COPY + "\nUsername: ",
            "Password: ",
            "Destination filename [ap.tar]? [confirm]",
            "Overwrite (yes/no)",
            "\n12345 bytes copied\nAP-01#",
        ]
    )
    out = engine.run_command_interactive(conn, COPY, ftp_user="u1", ftp_pass="p1")
    assert conn.writes == [COPY + "\n", "u1\n", "p1\n", "\n", "yes\n"]
    assert out == "\n12345 bytes copied\nAP-01#"
    assert lines[-1] == result_line("12345 bytes copied")


def test_a_password_the_device_echoes_is_masked_in_log_lines_and_output(engine, lines, clock):
    conn = session(
        ["Username: ", "u1\nPassword: ", "p4ss\n", "'p4ss' accepted\n", "copied p4ss.tar\nAP-01#"]
    )
    out = engine.run_command_interactive(conn, COPY, ftp_user="u1", ftp_pass="p4ss")
    assert conn.writes == [COPY + "\n", "u1\n", "p4ss\n"]
    assert out == "********\n'********' accepted\ncopied ********.tar\nAP-01#"
    assert lines == [
        "Username: ",
        "u1\nPassword: ",
        "********\n",
        "'********' accepted\n",
        "copied ********.tar\nAP-01#",
        result_line("copied ********.tar"),
    ]


@pytest.mark.parametrize(("user", "password"), [(None, None), ("", "")])
def test_prompt_without_an_answer_is_left_to_the_device(engine, clock, user, password):
    conn = session(["Username: ", "Password: ", "%Error: login failed\nAP-01#"])
    out = engine.run_command_interactive(conn, COPY, ftp_user=user, ftp_pass=password)
    assert conn.writes == [COPY + "\n"]
    assert out == "Username: Password: %Error: login failed\nAP-01#"


def test_username_is_answered_before_password_in_one_read(engine, clock):
    conn = session(["Username: Password: ", "Password: ", "done\nAP-01#"])
    engine.run_command_interactive(conn, COPY, ftp_user="u", ftp_pass="p")
    assert conn.writes == [COPY + "\n", "u\n", "p\n"]


def test_an_error_marker_ends_the_run_at_once(engine, lines, clock):
    conn = session(["%Error opening sftp://10.1.1.1/ap.tar (No such file)\nAP-01#", "never read"])
    engine.run_command_interactive(conn, COPY)
    assert conn.reads == ["never read"]
    assert lines[-1] == result_line("%Error opening sftp://10.1.1.1/ap.tar (No such file)")


def test_a_marker_in_the_echoed_command_ends_the_run(engine, clock):
    cmd = "copy sftp://10.1.1.1/failsafe.tar flash:failsafe.tar"
    conn = session([cmd + "\n", "more"])
    assert engine.run_command_interactive(conn, cmd) == cmd + "\n"
    assert conn.reads == ["more"]


@pytest.mark.parametrize(
    ("base_prompt", "tail"),
    [
        ("AP-01#", "AP-01#"),  # the literal test: the trimmed buffer ends with the base prompt
        ("AP-01", "AP-01#  \n"),  # base prompt without its terminator
        ("AP-01", "AP-01>"),
        ("VeryLongApName-1", "VeryLongApName-12#"),  # base prompt cut short
    ],
)
def test_the_prompt_coming_back_ends_the_run(engine, lines, clock, base_prompt, tail):
    conn = session(["12345 bytes copied in 2 secs\n", tail, "never read"], base_prompt)
    out = engine.run_command_interactive(conn, COPY)
    assert out == "12345 bytes copied in 2 secs\n" + tail
    assert lines[-1] == result_line("12345 bytes copied in 2 secs")


def test_a_line_that_only_begins_with_the_prompt_does_not_end_the_run(engine, clock):
    conn = session([COPY + "\n", "AP-01#copy", "archive done\n"], "AP-01")
    out = engine.run_command_interactive(conn, COPY)
    assert out.endswith("archive done\n")
    assert conn.reads == []


def test_only_the_prompt_gives_an_empty_result(engine, lines, clock):
    conn = session(["\nAP-01#"])
    assert engine.run_command_interactive(conn, "copy scp://h/f flash:f") == "\nAP-01#"
    assert lines[-1] == "[IMAGE DOWNLOAD] Result: "


def test_no_output_times_out_after_the_hour(engine, lines, clock):
    conn = session([])
    start = clock.now
    with pytest.raises(RuntimeError, match="^Command timed out$"):
        engine.run_command_interactive(conn, COPY)
    assert clock.now - start == 3601
    assert not any(line.startswith("[IMAGE DOWNLOAD]") for line in lines)


def test_a_device_that_keeps_prompting_still_times_out(engine, clock):
    conn = session(["[confirm]"] * 5000)
    start = clock.now
    with pytest.raises(RuntimeError, match="Command timed out"):
        engine.run_command_interactive(conn, COPY)
    assert clock.now - start == 3601
    assert conn.writes.count("\n") == 3601


@pytest.mark.parametrize("drops", [None, "closed"], ids=["session left open", "session closed"])
def test_shutdown_ends_the_run(engine, clock, drops):
    class Reads(FakeApSession):
        def read_channel(self):
            if len(self.calls) > 3:
                engine.shutdown()  # the session is not registered: reads go on returning ""
            return super().read_channel()

    conn = Reads(FakeAp(reads=["x"] * 3, drops=drops), {})
    with pytest.raises(RuntimeError, match="^Shutdown requested$"):
        engine.run_command_interactive(conn, COPY)
    assert len(clock.sleeps) < 10


@pytest.mark.parametrize("sign", ["closed", "eof_received", "transport"])
def test_a_session_closed_by_the_device_ends_the_run_at_the_first_empty_read(
    engine, lines, clock, sign
):
    conn = session([COPY + "\n", "Accessing sftp://10.1.1.1/images/ap.tar...\n!!!!!"], drops=sign)
    with pytest.raises(ConnectionError, match="^Session closed by the device$"):
        engine.run_command_interactive(conn, COPY)
    assert clock.sleeps == [1, 1, 1]
    assert lines == [COPY + "\n", "Accessing sftp://10.1.1.1/images/ap.tar...\n!!!!!"]
    assert conn.writes == [COPY + "\n"]  # the test itself writes nothing to the device


def test_text_still_buffered_on_a_closed_session_is_read_first(engine, lines, clock):
    conn = session(["!!!!!", "!!!!!"], drops="closed")
    conn.remote_conn.closed = True
    with pytest.raises(ConnectionError, match="^Session closed by the device$"):
        engine.run_command_interactive(conn, DOWNLOAD)
    assert lines == ["!!!!!", "!!!!!"]


def test_session_errors_reach_the_caller(engine, clock):
    class Broken(FakeApSession):
        def read_channel(self):
            raise EOFError("channel closed")

    with pytest.raises(EOFError, match="channel closed"):
        engine.run_command_interactive(Broken(FakeAp(), {}), COPY)


def test_a_read_that_is_not_text_is_an_error(engine, clock):
    with pytest.raises(TypeError, match=r'can only concatenate str \(not "bytes"\) to str'):
        engine.run_command_interactive(session([b"bytes"]), COPY)


def test_text_outside_ascii_round_trips(engine, lines, clock):
    reads = ["Ünïcode \udcff ok\n", "\u212aB written\nAP-01#"]
    out = engine.run_command_interactive(session(reads), COPY)
    assert out == "".join(reads)
    assert lines[-1] == result_line("\u212aB written")


def test_uses_the_module_clock(engine, clock):
    engine.run_command_interactive(session(["archive done"]), DOWNLOAD)
    assert clock.sleeps == [1]
