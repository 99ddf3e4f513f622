"""Which AP logs hold what the flash analysis needs: the run records as the engine writes them."""

from __future__ import annotations

import pytest

from airtrace.cli.services.ap_logs import parse_log
from airtrace.cli.services.evidence import REQUIRED_COMMANDS, missing_commands, missing_evidence

HEADER = "<run timestamp='2026-12-15T10:00:00' device='AP' hostname='{name}' model='C9130AXI-B' "
HEADER += "version='17.9.4.27' Ip='{ip}' SN='FCW1'>\n"


def block(command: str, output: str | None) -> str:
    text = f"\n<cmd string='{command}'>\n\t{command}\n"
    return text if output is None else text + output + "\n"


def record(outputs: dict[str, str | None], name: str = "AP-1", ip: str = "10.0.0.1") -> str:
    return HEADER.format(name=name, ip=ip) + "".join(block(c, o) for c, o in outputs.items())


COMPLETE = {command: f"output of {command}" for command in REQUIRED_COMMANDS}


@pytest.mark.parametrize(
    ("text", "why"),
    [
        (record(COMPLETE), ""),
        # A wait between the commands changes nothing.
        (
            record(COMPLETE).replace(
                block("show boot", "output of show boot"),
                "\n<cmd string='sleep_5'>\n\t[SLEEP] 5 seconds delay\n"
                + block("show boot", "output of show boot"),
            ),
            "",
        ),  # fmt: skip
        # The poll ended inside "show boot": its header has no output, the rest never ran.
        (
            record({"show version": "Cisco AP Software, (ap1g6a)", "show boot": None}),
            "no output of show boot, show image integrity, show filesystems, show flash syslogs",
        ),
        # An answer of blanks says nothing.
        (record({**COMPLETE, "show image integrity": "  "}), "no output of show image integrity"),
        # The device refused a command: its caret line and message are the output.
        (
            record(
                {**COMPLETE, "show filesystems": "    ^\n% Invalid input detected at '^' marker."}
            ),
            "command rejected",
        ),
        # Only the last poll of the AP counts: a complete earlier one does not stand in for it.
        (
            record(COMPLETE) + record({"show version": None}),
            "no output of " + ", ".join(REQUIRED_COMMANDS),
        ),  # fmt: skip
        (record(COMPLETE, name="x") + "\n" + record({**COMPLETE, "show boot": None}), "no output"),
        ("2026-12-15 engine log line\n[AP] Connecting\n", "no run record in its log"),
    ],
)
def test_what_a_log_lacks(text, why):
    runs = parse_log(text)
    found = missing_evidence(runs[-1] if runs else None)
    assert found.startswith(why) and bool(found) == bool(why), found


def test_the_rejection_is_named_with_the_device_line():
    text = record({**COMPLETE, "show boot": "% Incomplete command.", "show clock": "%Error x"})
    [run] = parse_log(text)
    assert run.rejections() == [("show boot", "% Incomplete command."), ("show clock", "%Error x")]
    assert run.identity == ("AP-1", "10.0.0.1")


def test_a_command_list_lacks_the_commands_the_analysis_reads():
    assert missing_commands(["SHOW  version", "show boot", "sleep_5"]) == [
        "show image integrity",
        "show filesystems",
        "show flash syslogs",
    ]
    assert missing_commands([*REQUIRED_COMMANDS, "show clock"]) == []
