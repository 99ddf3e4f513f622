"""One table of exit codes, the same in --help and in the README."""

from __future__ import annotations

import re

from airtrace.cli.commands.exit_codes import TABLE
from tests.airtrace_runner import CHECKOUT, airtrace


def test_help_and_readme_give_the_table_of_exit_codes(tmp_path):
    shown = airtrace(tmp_path, "--help", timeout=60)
    assert shown.returncode == 0
    help_text = " ".join(shown.stdout.split("exit codes:", 1)[1].split())
    readme = (CHECKOUT / "README.md").read_text(encoding="utf-8")
    rows = dict(re.findall(r"^\| (\d+) \| (.+) \|$", readme, re.MULTILINE))
    assert rows == {str(code): meaning for code, meaning in TABLE}
    for code, meaning in TABLE:
        assert f"{code} {meaning}" in help_text

    for command in ("poll", "flash-check", "image-download"):
        assert "exit codes:" in airtrace(tmp_path, command, "--help", timeout=60).stdout
    assert airtrace(tmp_path, "poll", "--no-such-option", timeout=60).returncode == 2
