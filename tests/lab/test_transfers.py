"""AP file transfers and confirmed commands, driven the way the engine drives them."""

from __future__ import annotations

import re
import time

import pytest
from lab_client import interactive, url


def settle(conn) -> str:
    """What the AP prints until it is back at its prompt."""
    return conn.read_until_prompt(read_timeout=10)


def test_sftp_copy_asks_for_the_login_and_reports_the_size(lab, ap_session):
    server = lab.file_server
    source = url(lab)
    conversation, rest = interactive(
        ap_session, f"copy {source} flash:image.tar", server.user, server.password
    )
    size = server.files[server.image_path]
    assert "Username: " in conversation and "Password: " in conversation
    assert server.password not in conversation
    assert re.search(r"Accessing .*\.\.\.\n!+", conversation)
    assert f"[OK - {size} bytes]" in rest and "Image transfer complete" in rest
    assert rest.rstrip().endswith(ap_session.base_prompt + "#")


def test_sftp_login_set_beforehand_is_taken_on_empty_answers(lab, ap_session):
    server = lab.file_server
    ap_session.send_command(f"ip sftp username {server.user}", read_timeout=180)
    ap_session.send_command(f"ip sftp password {server.password}", read_timeout=180)
    # the engine leaves prompts unanswered when it has no login; answer them with empty lines
    ap_session.write_channel(f"copy {url(lab)} flash:x.tar\n\n\n")
    assert "[OK - " in ap_session.read_until_pattern("bytes/sec", read_timeout=15)


@pytest.mark.parametrize(
    ("source", "user", "password", "error"),
    [
        ("missing", "sftpuser", "sftp-lab-pass", "No such file or directory"),
        ("image", "sftpuser", "wrong", "Permission denied"),
        ("elsewhere", "sftpuser", "sftp-lab-pass", "Timed out"),
    ],
)
def test_failed_sftp_copy_says_why(lab, ap_session, source, user, password, error):
    target = {
        "missing": url(lab, "images/none.tar"),
        "image": url(lab),
        "elsewhere": url(lab, host="127.3.9.9"),
    }[source]
    conversation, rest = interactive(ap_session, f"copy {target} flash:a.tar", user, password)
    assert f"%Error opening {target} ({error})" in rest
    assert rest.rstrip().endswith(ap_session.base_prompt + "#")


def test_tftp_copy_is_an_ordinary_command_ending_at_the_prompt(lab, ap_session):
    server = lab.file_server
    output = ap_session.send_command(
        f"copy {url(lab, 'configs/ap-banner.txt', 'tftp')} flash:ap-banner.txt", read_timeout=180
    )
    assert "!!!!" in output and "[OK - 2048 bytes]" in output
    assert "Image transfer complete" not in output  # not an image: ends at the prompt alone
    assert server.files["configs/ap-banner.txt"] == 2048


def test_archive_download_shows_both_progress_marks(lab, ap_session):
    tftp = ap_session.send_command(
        f"archive download-sw /no-reload {url(lab, scheme='tftp')}", read_timeout=3600
    )
    assert re.search(r"!{10}\.{10}!{10}", tftp) and "Archive done." in tftp
    server = lab.file_server
    conversation, rest = interactive(
        ap_session, f"archive download-sw {url(lab)}", server.user, server.password
    )
    assert "Username: " in conversation and "extracting images" in rest.lower()


def test_confirmed_clear_takes_yes_from_the_interactive_run(lab, ap_session):
    conversation, rest = interactive(ap_session, "clear capwap private-config", None, None)
    assert "(yes/no)" in conversation
    assert "CAPWAP private configuration cleared." in rest


@pytest.mark.parametrize(("answer", "cleared"), [("no", False), ("y", True)])
def test_yes_no_question_answered_by_hand(lab, ap_session, answer, cleared):
    ap_session.write_channel("clear capwap private-config\n")
    ap_session.read_until_pattern(r"\(yes/no\)")
    ap_session.write_channel(answer + "\n")
    output = settle(ap_session)
    assert ("cleared" in output) == cleared and ("Aborted." in output) != cleared


def test_reload_confirm_the_engine_way_ends_the_session(lab, sessions):
    conn = sessions.ap(lab, lab.aps[4])
    conn.enable()
    conn.write_channel("reload\n")
    time.sleep(1)
    conn.write_channel("y\n")
    time.sleep(1)
    output = conn.read_channel()
    assert "Proceed with reload? [confirm]" in output and "Reload requested" in output
    assert not conn.is_alive()
