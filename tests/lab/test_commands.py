"""Looking command lines up in a device's table of modes."""

from __future__ import annotations

import pytest

from airtrace.lab.devices.ap_device import AP_COMMANDS
from airtrace.lab.devices.commands import INCOMPLETE, INVALID_INPUT, Dialog, Found, apply_filter

FIND_CASES = [
    # mode, line, action found (or the error text), argument
    ("user", "show version", "show version", ""),
    ("user", "  show   version ", "show version", ""),
    ("privileged", "show version", "show version", ""),  # inherited from user mode
    ("user", "copy tftp://x/y flash:y", INVALID_INPUT, None),  # privileged only
    ("privileged", "copy tftp://x/y  flash:y", "copy", "tftp://x/y  flash:y"),
    ("privileged", "ip sftp password a|b c", "ip sftp password", "a|b c"),
    ("privileged", "ip sftp password", INCOMPLETE, None),
    ("privileged", "copy", INCOMPLETE, None),
    ("privileged", "show versions", INVALID_INPUT, None),
    ("privileged", "show version | exclude Image", "show version", ""),
    ("privileged", "show version | bogus Image", INVALID_INPUT, None),
    ("privileged", "reload | include b", INVALID_INPUT, None),  # no filter on a dialog
]


@pytest.mark.parametrize(("mode", "line", "expected", "argument"), FIND_CASES)
def test_find(mode, line, expected, argument):
    found = AP_COMMANDS.find(mode, line)
    if argument is None:
        assert found == expected
        return
    assert isinstance(found, Found)
    modes = [AP_COMMANDS.modes[mode], AP_COMMANDS.modes["user"]]
    table = {k: v for m in modes for k, v in {**m.commands, **m.with_argument}.items()}
    assert found.action is table[expected]
    assert found.argument == argument


@pytest.mark.parametrize(
    ("filter_text", "kept"),
    [
        ("include Image", ["a Image", "Image b"]),
        ("i uptime is", ["x uptime is y"]),
        ("exclude Image", ["x uptime is y", ""]),
        ("inc site-A", []),
    ],
)
def test_filters_are_plain_substring_tests(filter_text, kept):
    found = AP_COMMANDS.find("user", f"show version | {filter_text}")
    output = "a Image\nx uptime is y\nImage b\n\n"
    assert apply_filter(output, found.line_filter) == "".join(line + "\n" for line in kept)


def test_enable_is_a_dialog_in_user_mode_and_a_no_op_when_privileged():
    assert isinstance(AP_COMMANDS.find("user", "enable").action, Dialog)
    assert AP_COMMANDS.find("privileged", "enable").action.render(None, "") == ""
