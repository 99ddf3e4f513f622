"""SpecialCmdCheck: waits, confirmed commands and plain entries of a command list."""

import pytest

from tests.oracles.special_commands import special_cmd_check as reference
from tests.public_surface import SWEEP_SURFACE, annotations

REJECTION = (
    "[SLEEP] *** Invalid sleep value: {}s. Maximum allowed is 3600s (1 hour). Command skipped."
)

DOC = (
    "\n        Checks for special command signatures.\n"
    "        Returns: (is_special, actual_cmd, needs_confirm, sleep_secs)\n\n"
    "        Signatures handled:\n"
    "          1. sleep_N  \u2192 sleep for N seconds  e.g. sleep_5\n"
    "          2. %cmd%    \u2192 send cmd + inject 'y' confirmation  e.g. %reload%\n"
    "        "
)


CASES = [
    ("sleep_5", (True, None, False, 5)),
    ("pause(5)", (True, None, False, 5)),
    ("pause_5", (True, None, False, 5)),
    ("SLEEP(5)", (True, None, False, 5)),
    ("Pause(10)", (True, None, False, 10)),
    ("sleep(5", (True, None, False, 5)),
    ("pause_5)", (True, None, False, 5)),
    ("  sleep_0007 \n", (True, None, False, 7)),
    ("sleep_3600", (True, None, False, 3600)),
    ("sleep_0", (True, None, False, 0)),
    ("sleep 5", (False, "sleep 5", False, 0)),
    ("sleep-5", (False, "sleep-5", False, 0)),
    ("sleep_5s", (False, "sleep_5s", False, 0)),
    ("sleep_", (False, "sleep_", False, 0)),
    ("sleep_5))", (False, "sleep_5))", False, 0)),
    ("nap_5", (False, "nap_5", False, 0)),
    ("%reload%", (True, "reload", True, 0)),
    ("% reload %", (True, "reload", True, 0)),
    (" %reload% ", (True, "reload", True, 0)),
    ("%ab%", (False, "%ab%", False, 0)),
    ("%%%%%", (True, "%%%", True, 0)),
    ("%   %", (True, "", True, 0)),
    ("%é€%", (False, "%é€%", False, 0)),
    ("%é€x%", (True, "é€x", True, 0)),
    ("  show version\t", (False, "show version", False, 0)),
    ("", (False, "", False, 0)),
    ("\u017fleep_5", (True, None, False, 5)),  # re.IGNORECASE folds LONG S to s
    ("pau\u017fe(4)", (True, None, False, 4)),
    ("sleep_\u0664\u0662", (True, None, False, 42)),  # Arabic-Indic digits are \d
    ("\u2003sleep_5\u3000", (True, None, False, 5)),  # Unicode blanks trimmed
    ("sleep_5\u2028", (True, None, False, 5)),
    ("sl\u0130ep_5", (False, "sl\u0130ep_5", False, 0)),
    ("\udcff%x%", (False, "\udcff%x%", False, 0)),
]


@pytest.mark.parametrize(("cmd", "expected"), CASES)
def test_special_cmd_check_classifies_entries(engine, lines, cmd, expected):
    assert reference(cmd) == expected
    result = engine.SpecialCmdCheck(cmd)
    assert result == expected
    assert [type(v) for v in result] == [type(v) for v in expected]
    assert lines == []


@pytest.mark.parametrize(
    ("cmd", "shown"),
    [("sleep_3601", "3601"), ("pause(0004000)", "4000"), ("sleep_" + "9" * 40, "9" * 40)],
)
def test_special_cmd_check_rejects_waits_over_an_hour(engine, lines, cmd, shown):
    assert engine.SpecialCmdCheck(cmd) == (True, None, False, 0)
    assert lines == [REJECTION.format(shown)]


def test_special_cmd_check_rejection_line_error_reaches_the_caller(engine):
    def broken(msg):
        raise OSError("log outlet gone")

    engine.log_cb = broken
    with pytest.raises(OSError, match="log outlet gone"):
        engine.SpecialCmdCheck("sleep_9999")


@pytest.mark.parametrize("cmd", [None, 5, b"sleep_5", type("S", (str,), {})("sleep_5")])
def test_special_cmd_check_accepts_exact_text_only(engine, cmd):
    with pytest.raises(TypeError, match="argument 'cmd' must be str"):
        engine.SpecialCmdCheck(cmd)


def test_special_cmd_check_docstring_and_signature(sweep):
    fn = sweep.SweepCore.SpecialCmdCheck
    assert fn.__doc__ == DOC
    assert fn.__annotations__ == annotations(SWEEP_SURFACE["SweepCore.SpecialCmdCheck"])
