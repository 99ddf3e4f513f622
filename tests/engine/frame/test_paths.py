"""ensure_dir, today_data_dir and _safe_write_append: folders and appends to text files."""

import datetime as dt
import errno
import os
import pathlib
import types

import pytest

from tests.fakes import safe_write_append


def open_fds_to(path):
    """The descriptors of this process that are open on `path`."""
    fds = pathlib.Path("/proc/self/fd")
    targets = []
    for fd in fds.iterdir():
        try:
            targets.append(os.readlink(fd))
        except OSError:
            pass
    return [t for t in targets if t == str(path)]


def fixed_clock(year, month, day):
    """A stand-in for the namespace's datetime class whose now() is a fixed moment."""

    class Clock(dt.datetime):
        @classmethod
        def now(cls, tz=None):
            return dt.datetime(year, month, day, 23, 59, 58)

    return Clock


class TestEnsureDir:
    def test_creates_missing_parents_and_returns_the_same_text(self, sweep, tmp_path):
        path = str(tmp_path / "a" / "b" / "c")
        assert sweep.ensure_dir(path) is path
        assert os.path.isdir(path)

    def test_existing_folder_is_left_as_it_is(self, sweep, tmp_path):
        (tmp_path / "keep.txt").write_text("x")
        before = sorted(os.listdir(tmp_path))
        path = str(tmp_path)
        assert sweep.ensure_dir(path) is path
        assert sorted(os.listdir(tmp_path)) == before

    @pytest.mark.parametrize(
        ("relative", "error"),
        [("file", FileExistsError), ("file/below", (FileExistsError, NotADirectoryError))],
    )
    def test_a_file_in_the_way_raises_the_os_error(self, sweep, tmp_path, relative, error):
        (tmp_path / "file").write_text("x")
        with pytest.raises(error):
            sweep.ensure_dir(str(tmp_path / relative))

    def test_uses_the_namespace_os(self, sweep, tmp_path, monkeypatch):
        calls = []
        fake_os = types.SimpleNamespace(makedirs=lambda *a, **k: calls.append((a, k)))
        monkeypatch.setattr(sweep, "os", fake_os)
        sweep.ensure_dir("somewhere")
        assert calls == [(("somewhere",), {"exist_ok": True})]


class TestTodayDataDir:
    @pytest.mark.parametrize(
        ("date", "parts"),
        [((2025, 3, 5), ("2025", "03", "05")), ((2026, 1, 9), ("2026", "01", "09")),
         ((999, 12, 31), ("0999", "12", "31"))],
    )  # fmt: skip
    def test_dated_folder_under_the_current_data_root(
        self, sweep, tmp_path, monkeypatch, date, parts
    ):
        root = tmp_path / "elsewhere"
        monkeypatch.setattr(sweep, "DATA_ROOT", root)
        monkeypatch.setattr(sweep, "datetime", fixed_clock(*date))
        got = sweep.today_data_dir()
        assert type(got) is str
        assert got == str(root.joinpath(*parts))
        assert os.path.isdir(got)

    def test_real_clock_gives_today(self, sweep):
        before = dt.datetime.now()
        got = sweep.today_data_dir()
        after = dt.datetime.now()
        expected = {
            str(sweep.DATA_ROOT / f"{d.year:04d}" / f"{d.month:02d}" / f"{d.day:02d}")
            for d in (before, after)
        }
        assert got in expected and os.path.isdir(got)

    def test_existing_folder_is_accepted(self, sweep, monkeypatch):
        monkeypatch.setattr(sweep, "datetime", fixed_clock(2025, 3, 5))
        assert sweep.today_data_dir() == sweep.today_data_dir()

    def test_a_file_in_the_way_raises_the_os_error(self, sweep, monkeypatch):
        monkeypatch.setattr(sweep, "datetime", fixed_clock(2025, 3, 5))
        (sweep.DATA_ROOT / "2025").write_text("x")
        with pytest.raises((FileExistsError, NotADirectoryError)):
            sweep.today_data_dir()


class TestSafeWriteAppend:
    @pytest.mark.parametrize("as_path", [False, True], ids=["text-path", "Path"])
    def test_creates_the_folders_and_appends_without_separator(self, sweep, tmp_path, as_path):
        target = tmp_path / "x" / "y" / "ap.log"
        path = target if as_path else str(target)
        assert sweep._safe_write_append(path, "a") is None
        sweep._safe_write_append(path, "b")
        assert target.read_bytes() == b"ab"

    @pytest.mark.parametrize(
        ("text", "expected"),
        [
            ("caf\u00e9 \U0001f4e1", "caf\u00e9 \U0001f4e1".encode()),
            ("line\nnext\n", f"line{os.linesep}next{os.linesep}".encode()),
            ("a\ud800b\udfffc", b"abc"),  # characters UTF-8 cannot carry are dropped
            ("", b""),
        ],
    )
    def test_writes_utf8_with_platform_line_ends(self, sweep, tmp_path, text, expected):
        target = tmp_path / "out.txt"
        sweep._safe_write_append(target, text)
        assert target.read_bytes() == expected

    def test_file_is_closed_after_each_call(self, sweep, tmp_path):
        target = tmp_path / "out.txt"
        sweep._safe_write_append(target, "x")
        assert open_fds_to(target) == []

    @pytest.mark.parametrize("size", [1, 1 << 20], ids=["fails-on-close", "fails-on-write"])
    def test_write_error_propagates_and_the_file_is_closed(self, sweep, size):
        full = pathlib.Path("/dev/full")
        if not full.exists():
            pytest.skip("needs /dev/full")
        with pytest.raises(OSError) as raised:
            sweep._safe_write_append(full, "x" * size)
        assert raised.value.errno == errno.ENOSPC
        assert open_fds_to(full) == []

    def test_a_folder_in_place_of_the_file_raises(self, sweep, tmp_path):
        (tmp_path / "ap.log").mkdir()
        with pytest.raises(IsADirectoryError):
            sweep._safe_write_append(tmp_path / "ap.log", "x")

    @pytest.mark.parametrize(
        "where",
        ["file-in-place-of-folder", "file-deeper-in-the-way", "nul-in-name", "nul-in-folder"],
    )
    def test_paths_it_cannot_write_fail_as_the_runtimes_own_calls_do(self, sweep, tmp_path, where):
        """The same error type, errno and message as Path.mkdir and open() give, from the
        plain-Python helper on a twin folder, and the same folders left behind."""

        def target_in(root):
            root.mkdir()
            (root / "taken").write_text("x")
            target = {
                "file-in-place-of-folder": root / "taken" / "ap.log",
                "file-deeper-in-the-way": root / "taken" / "sub" / "ap.log",
                "nul-in-name": root / "new" / "a\0p.log",
                "nul-in-folder": root / "n\0ew" / "ap.log",
            }[where]
            return target

        ours, theirs = tmp_path / "ours", tmp_path / "theirs"
        our_target, their_target = target_in(ours), target_in(theirs)
        with pytest.raises(Exception) as expected:
            safe_write_append(their_target, "x")
        with pytest.raises(type(expected.value)) as raised:
            sweep._safe_write_append(our_target, "x")
        assert str(raised.value).replace(str(ours), str(theirs)) == str(expected.value)
        assert sorted(p.name for p in ours.rglob("*")) == sorted(p.name for p in theirs.rglob("*"))

    def test_a_new_file_gets_the_permissions_open_gives_it(self, sweep, tmp_path):
        old = os.umask(0o027)
        try:
            sweep._safe_write_append(tmp_path / "ours.log", "x")
            safe_write_append(tmp_path / "theirs.log", "x")
        finally:
            os.umask(old)
        assert (tmp_path / "ours.log").stat().st_mode == (tmp_path / "theirs.log").stat().st_mode

    def test_text_other_than_str_is_refused_before_anything_is_created(self, sweep, tmp_path):
        target = tmp_path / "new" / "ap.log"
        with pytest.raises(TypeError, match="argument 'text' must be str"):
            sweep._safe_write_append(target, b"bytes")
        assert not target.parent.exists()

    def test_uses_the_namespace_path(self, sweep, tmp_path, monkeypatch):
        seen = []

        def recording_path(p):
            seen.append(p)
            return pathlib.Path(p)

        monkeypatch.setattr(sweep, "Path", recording_path)
        sweep._safe_write_append(str(tmp_path / "ap.log"), "x")
        assert seen == [str(tmp_path / "ap.log")]
