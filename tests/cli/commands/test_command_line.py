"""The `airtrace` command line itself: usage errors refused with exit code 2 before anything
runs, at most one way of naming the APs, the lab's arguments handed over as they were given."""

from __future__ import annotations

import sys

import pytest

from airtrace.cli import main
from tests.airtrace_runner import airtrace

NOT_WITH = "not allowed with argument"
USAGE_ERRORS = [
    ([], "Missing command"),
    (["poll", "--no-such-option"], "No such option '--no-such-option'"),
    (["poll"], "Missing option '--commands'"),
    (["no-such-command"], "No such command 'no-such-command'"),
    (["config", "set", "WLC"], "Missing argument 'KEY'"),
    (["hostkeys", "forget"], "Missing argument 'ADDRESS...'"),
    (["--host-keys", "loose", "inventory"], "'loose' is not one of 'pin', 'strict', 'off'"),
    # The option given second is the one refused, whichever of the group it is.
    (["poll", "--commands", "c", "--retry", "r", "--ap", "a"], f"--ap: {NOT_WITH} --retry"),
    (["flash-check", "--ap", "a", "--site-tag", "t"], f"--site-tag: {NOT_WITH} --ap"),
    (["select", "--list-tags", "--model-group", "9130"], f"--model-group: {NOT_WITH} --list-tags"),
    # --site-tag and --model-group narrow together; nothing else joins them.
    (["poll", "--commands", "c", "--site-tag", "t", "--model-group", "9130", "--ap", "a"],
     f"--ap: {NOT_WITH} --site-tag"),
    (["select", "--model-group", "9130", "--site-tag", "t", "--list-tags"],
     f"--list-tags: {NOT_WITH} --model-group"),
    (["image-download", "--model-group", "C91xx"], "'C91xx' names no four-digit model number"),
]  # fmt: skip


@pytest.mark.parametrize(
    ("args", "message"), USAGE_ERRORS, ids=lambda v: " ".join(v)[:40] or "none"
)
def test_usage_errors_end_with_exit_code_2_before_anything_runs(tmp_path, capsys, args, message):
    assert main(["--workdir", str(tmp_path), *args]) == 2
    said = capsys.readouterr()
    assert message in said.err and said.err.startswith("Usage: airtrace")
    assert said.out == ""
    assert list(tmp_path.iterdir()) == []


def test_a_repeated_ap_option_is_one_way_of_naming_aps(tmp_path, capsys):
    args = ["--workdir", str(tmp_path), "poll", "--commands", "none.txt", "--ap", "a", "--ap", "b"]
    assert main(args) == 1  # past the parser: the command list is missing
    assert capsys.readouterr().err.startswith("airtrace: ")


def test_help_lists_the_commands_in_order_and_ends_with_exit_code_0(capsys):
    assert main(["-h"]) == 0
    shown = capsys.readouterr().out
    listed = [line.split()[0] for line in shown.split("Commands:")[1].split("exit codes:")[0]
              .splitlines() if line.strip()]  # fmt: skip
    assert listed[:3] == ["config", "wlc", "inventory"] and listed[-1] == "lab"


@pytest.mark.parametrize("lab_options", [[], ["--rekey"]], ids=["bare", "flag"])
def test_the_lab_gets_its_arguments_as_given(tmp_path, lab_options):
    """A "--" right after `lab` or after a flag separates the lab's options from its command,
    and a later "--" belongs to the command."""
    probe = "import sys; print(sys.argv[1:])"
    done = airtrace(
        tmp_path, "lab", *lab_options, "--", sys.executable, "-c", probe, "--", "--aps", timeout=120
    )
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[-1] == "['--', '--aps']"
