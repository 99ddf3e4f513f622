"""The pure rules of command-list runs, AP polls and the poller, through the test probe."""

import _airtrace_probe as probe
import pytest

rules = probe.polling

# caller, special, positive wait, has a command -> step
ENTRY_STEPS = [
    ("ap", True, True, False, "wait"),
    ("controller", True, True, False, "wait"),
    ("ap", True, False, False, "skip"),  # sleep_0, or a wait rejected as too long
    ("controller", True, False, False, "skip"),
    ("ap", False, False, False, "skip"),  # a plain entry without a command: the AP skips it
    ("controller", False, False, False, "command"),  # ... the controller runs it
    ("ap", False, True, True, "command"),  # a positive number counts only for a special entry
    ("ap", True, False, True, "command"),  # %reload%
    ("controller", False, False, True, "command"),
]


@pytest.mark.parametrize("caller, special, positive, has_command, step", ENTRY_STEPS)
def test_entry_step(caller, special, positive, has_command, step):
    assert rules.entry_step(caller, special, positive, has_command) == step


# command -> (AP read timeout, AP interactive, controller read timeout, controller interactive)
COMMANDS = [
    ("show clock", 180, False, 120, False),
    ("ARCHIVE Download-SW /reload tftp://10.0.0.1/img.tar", 3600, False, 120, False),
    ("archive download-sw sftp://10.0.0.1/img.tar", 3600, True, 120, False),
    ("copy SCP://host/file flash:file", 180, True, 120, False),
    ("copy ftp://host/file flash:file", 180, False, 120, False),
]


@pytest.mark.parametrize(
    "command, ap_timeout, ap_interactive, wlc_timeout, wlc_interactive", COMMANDS
)
def test_how_a_command_runs(command, ap_timeout, ap_interactive, wlc_timeout, wlc_interactive):
    assert rules.read_timeout("ap", command) == ap_timeout
    assert rules.runs_interactively("ap", command) is ap_interactive
    assert rules.read_timeout("controller", command) == wlc_timeout
    assert rules.runs_interactively("controller", command) is wlc_interactive


def test_three_login_attempts():
    assert [rules.login_again(n) for n in range(5)] == [True, True, True, False, False]


@pytest.mark.parametrize(
    "handled, total, percent",
    [(0, 0, 100), (1, 3, 33), (2, 3, 66), (3, 3, 100), (29, 100, 28), (29, 50, 57), (0, 7, 0)],
)
def test_progress_percent(handled, total, percent):
    assert rules.progress_percent(handled, total) == percent


def test_progress_reports_each_item_handled():
    assert rules.progress_steps(3, 3) == [33, 66, 100]
    assert rules.progress_steps(100, 29)[-1] == 28
    assert rules.progress_steps(0, 2) == [100, 100]


def test_each_result_adds_to_its_counter():
    assert rules.result_counter(True) == "success"
    assert rules.result_counter(False) == "failed"


def test_run_headers_of_the_controller_and_an_ap():
    assert rules.run_header("T", "eWLC", "wlc1", "eWLC-9800", "None", None, None) == (
        "<run timestamp='T' device='eWLC' hostname='wlc1' model='eWLC-9800' version='None'>\n"
    )
    assert rules.run_header("T", "D", "AP 01/2", "C9120", "17.9", "10.0.0.5", "FCW1") == (
        "<run timestamp='T' device='D' hostname='AP 01/2' model='C9120' version='17.9'"
        " Ip='10.0.0.5' SN='FCW1'>\n"
    )


def test_ap_run_header_marks_what_the_ap_does_not_give():
    assert rules.ap_run_header("AP Running Image : 17.9.4a\n", "PID: C9120, SN: FCW123") == (
        "<run timestamp='T' device='D' hostname='AP1' model='C9120' version='17.9.4a'"
        " Ip='10.0.0.5' SN='FCW123'>\n"
    )
    assert rules.ap_run_header("", None) == (
        "<run timestamp='T' device='D' hostname='AP1' model='C9120' version='UNKNOWN'"
        " Ip='10.0.0.5' SN='UNKNOWN'>\n"
    )


@pytest.mark.parametrize(
    "output, record",
    [
        ("Copying...\n  Done: 123 bytes  \nAP1#", "\n[IMAGE DOWNLOAD] Result: AP1#\n"),
        ("Error: no such file\n\n   \n", "\n[IMAGE DOWNLOAD] Result: Error: no such file\n"),
        ("", "\n[IMAGE DOWNLOAD] Result: \n"),
    ],
)
def test_transfer_record_names_the_last_line(output, record):
    assert rules.transfer_record(output) == record


# kind, seconds -> special, gives the command, needs a confirmation, gives the seconds, rejected
SPECIAL_CHECKS = [
    ("wait", 5, (True, False, False, True, False)),
    ("wait", 0, (True, False, False, True, False)),
    ("wait", 3601, (True, False, False, False, True)),
    ("wait", None, (True, False, False, False, True)),  # beyond the 64-bit range
    ("confirmed", 0, (True, True, True, False, False)),
    ("plain", 0, (False, True, False, False, False)),
]


@pytest.mark.parametrize("kind, seconds, answer", SPECIAL_CHECKS)
def test_special_check_answers(kind, seconds, answer):
    assert rules.special_check(kind, seconds) == answer


def test_transcript_answers_prompts_and_masks_the_typed_password():
    steps, shown, result = rules.transcript(
        False,
        [
            "copy sftp://h/f\nUsername: ",
            "Password: ",
            "Echo s3cret\n",
            "Image transfer completed\nAP1#",
        ],
        "s3cret",
    )
    assert steps == [
        ("copy sftp://h/f\nUsername: ", "username", False),
        ("Password: ", "password", False),
        ("Echo ********\n", "none", False),
        ("Image transfer completed\nAP1#", "none", True),
    ]
    # the run returns what came after the last answer
    assert shown == "Echo ********\nImage transfer completed\nAP1#"
    assert result == "[IMAGE DOWNLOAD] Result: Image transfer completed"


def test_transcript_of_an_image_download_logs_only_progress_marks():
    steps, _, result = rules.transcript(
        True, ["archive download-sw\n", "!!!..!\n!!", "Proceed? [confirm]", "archive done\n"], ""
    )
    assert steps == [
        (None, "none", False),
        ("!!!..!", "none", False),
        (None, "confirm", False),
        (None, "none", True),
    ]
    assert result == "[IMAGE DOWNLOAD] Result: archive done"


# predicate, argument -> answer
PREDICATES = [
    ("rejects_wait", 0, False),
    ("rejects_wait", 3600, False),
    ("rejects_wait", 3601, True),
    ("rejects_wait", None, True),  # beyond the 64-bit range
    ("run_time_exceeded", 3600.0, False),
    ("run_time_exceeded", 3600.5, True),
    ("takes_model_number", "C9120AXI-B", True),
    ("takes_model_number", "UNKNOWN", False),
    ("takes_model_number", "UNKNOWN ", True),
    ("has_drive_letters", "nt", True),
    ("has_drive_letters", "posix", False),
    ("has_drive_letters", "NT", False),
    ("is_image_download_mode", "AP Image Download", True),
    ("is_image_download_mode", "AP Custom Cmd List", False),
    ("is_image_download_mode", "ap image download", False),
    ("is_image_download_mode", None, False),  # a mode that is not text
    ("is_success_status", "success", True),
    ("is_success_status", "success!", True),
    ("is_success_status", "fail: success", False),
    ("is_success_status", "", False),
]


@pytest.mark.parametrize("predicate, argument, answer", PREDICATES)
def test_predicates(predicate, argument, answer):
    assert getattr(rules, predicate)(argument) is answer


# count, overflow sign -> workers, or None where the runtime divides
WORKER_COUNTS = [
    (-5, 0, 1),
    (0, 0, 1),
    (1, 0, 1),
    (49, 0, 49),
    (50, 0, 25),
    (99, 0, 50),
    (100, 0, 25),
    (499, 0, 125),
    (500, 0, 50),
    (501, 0, 51),
    (2**53, 0, 900719925474100),
    (2**53 + 1, 0, None),
    (0, 1, None),
    (0, -1, 1),
]


@pytest.mark.parametrize("count, overflow, workers", WORKER_COUNTS)
def test_worker_count(count, overflow, workers):
    assert rules.exact_worker_count(count, overflow) == workers


@pytest.mark.parametrize(
    "position, count, names",
    [(0, 3, True), (2, 3, True), (3, 3, False), (-1, 3, False), (None, 3, False), (0, 0, False)],
)
def test_row_positions(position, count, names):
    assert rules.names_a_row(position, count) is names


def test_command_line_pads_address_and_name_by_characters():
    assert rules.ap_command_line("2024-01-02 03:04:05", "10.0.0.1", "Ä\u00df", "show clock") == (
        "2024-01-02 03:04:05 | 10.0.0.1        | Äß              | show clock"
    )
    long_name = "a-name-longer-than-15"
    assert rules.ap_command_line("T", "1.2.3.4", long_name, "x") == (
        "T | 1.2.3.4         | a-name-longer-than-15 | x"
    )
