"""airtrace.log: appended with a time stamp on every line, never through a symbolic link."""

from __future__ import annotations

import os
import stat

import pytest

from airtrace.cli.host.engine_loading import LogSink
from airtrace.errors import UserError
from tests.airtrace_runner import airtrace

pytestmark = pytest.mark.skipif(os.name == "nt", reason="symbolic links need privileges")


@pytest.fixture
def elsewhere(tmp_path):
    """A file outside the working folder that a planted link points at, and its content."""
    folder = tmp_path / "elsewhere"
    folder.mkdir()
    target = folder / "collected.txt"
    target.write_bytes(b"theirs\n")
    return target


def test_a_command_ends_in_one_line_when_the_log_is_a_link(tmp_path, elsewhere):
    workdir = tmp_path / "work"
    workdir.mkdir()
    log = workdir / "airtrace.log"
    for target in (elsewhere, elsewhere.with_name("new.txt")):
        log.unlink(missing_ok=True)
        log.symlink_to(target)
        done = airtrace(workdir, "config", "show")
        assert (done.returncode, done.stdout) == (1, "")
        assert done.stderr == (
            f"airtrace: {log} is a symbolic link; airtrace does not append through one\n"
        )
    assert sorted(os.listdir(elsewhere.parent)) == ["collected.txt"]
    assert elsewhere.read_bytes() == b"theirs\n"


def test_a_link_planted_after_the_start_is_refused_at_the_next_line(tmp_path, elsewhere):
    log = tmp_path / "airtrace.log"
    sink = LogSink(log)
    sink("first")
    log.unlink()
    log.symlink_to(elsewhere)
    with pytest.raises(UserError, match=f"^{log} is a symbolic link"):
        sink("second")
    assert elsewhere.read_bytes() == b"theirs\n"


def test_lines_are_appended_to_a_file_created_as_before(tmp_path):
    log = tmp_path / "logs" / "airtrace.log"
    old = os.umask(0o022)
    try:
        sink = LogSink(log)
        sink("one\ntwo")
        sink("ünï")
    finally:
        os.umask(old)
    lines = log.read_text(encoding="utf-8").splitlines()
    assert [line.split(" ", 2)[2] for line in lines] == ["one", "two", "ünï"]
    assert stat.S_IMODE(log.stat().st_mode) == 0o644
