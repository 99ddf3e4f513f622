"""get_app_base_dir: the folder that holds confd/ and data/."""

import inspect
import sys
import types
from pathlib import Path

import pytest

from tests.public_surface import SWEEP_SURFACE, annotations

DOC = (
    "\n"
    "    Returns base directory where:\n"
    "    - AirtraceGUI.app lives (macOS)\n"
    "    - AirtraceGUI.exe lives (Windows)\n"
    "    - script folder when running source\n"
    "    "
)


@pytest.fixture
def frozen(monkeypatch):
    """Presents the process as a packaged executable at a given path."""

    def set_executable(exe, flag=True):
        monkeypatch.setattr(sys, "frozen", flag, raising=False)
        monkeypatch.setattr(sys, "executable", str(exe))

    return set_executable


@pytest.mark.parametrize(
    ("exe", "base"),
    [
        ("Tool.app/Contents/MacOS/Tool", "."),
        ("Apps/Tool.app/Contents/MacOS/Tool", "Apps"),
        ("Tool.app/contents/MacOS/Tool", "Tool.app/contents/MacOS"),
        ("Tool.app/Contents/macos/Tool", "Tool.app/Contents/macos"),
        ("Tool/Tool.exe", "Tool"),
        ("MacOS/Tool", "MacOS"),
    ],
)
def test_packaged_executable(sweep, tmp_path, frozen, exe, base):
    frozen(tmp_path / exe)
    got = sweep.get_app_base_dir()
    assert isinstance(got, Path)
    assert got == (tmp_path / base).resolve()


def test_packaged_executable_reached_through_a_link_is_resolved(sweep, tmp_path, frozen):
    real = tmp_path / "Apps" / "Tool.app" / "Contents" / "MacOS" / "Tool"
    real.parent.mkdir(parents=True)
    real.write_text("")
    link = tmp_path / "Desktop" / "Tool"
    link.parent.mkdir()
    link.symlink_to(real)
    frozen(link)
    assert sweep.get_app_base_dir() == (tmp_path / "Apps").resolve()


def test_bundle_directly_under_the_root_gives_the_root(sweep, frozen):
    frozen("/Contents/MacOS/Tool")
    assert sweep.get_app_base_dir() == Path("/")


@pytest.mark.parametrize("flag", ["macosx_app", 1])
def test_any_true_frozen_value_counts(sweep, tmp_path, frozen, flag):
    frozen(tmp_path / "Tool" / "Tool.exe", flag)
    assert sweep.get_app_base_dir() == (tmp_path / "Tool").resolve()


@pytest.mark.parametrize("flag", [False, 0, "", None])
def test_not_packaged_gives_the_module_folder(sweep, tmp_path, frozen, flag):
    frozen(tmp_path / "Tool" / "Tool.exe", flag)
    assert sweep.get_app_base_dir() == Path(sweep.__file__).resolve().parent


def test_missing_frozen_attribute_gives_the_module_folder(sweep, monkeypatch):
    monkeypatch.delattr(sys, "frozen", raising=False)
    got = sweep.get_app_base_dir()
    assert got == Path(sweep.__file__).resolve().parent and got.is_absolute()


def test_base_dir_reads_sys_and_path_from_the_namespace(sweep, tmp_path, monkeypatch):
    seen = []

    def recording_path(*parts):
        seen.append(parts)
        return Path(*parts)

    fake_sys = types.SimpleNamespace(frozen=True, executable=str(tmp_path / "X" / "x.exe"))
    monkeypatch.setattr(sweep, "sys", fake_sys)
    monkeypatch.setattr(sweep, "Path", recording_path)
    assert sweep.get_app_base_dir() == (tmp_path / "X").resolve()
    assert seen == [(fake_sys.executable,)]


def test_base_dir_signature_and_doc(sweep):
    fn = sweep.get_app_base_dir
    assert fn.__doc__ == DOC
    assert str(inspect.signature(fn)) == SWEEP_SURFACE["get_app_base_dir"]
    assert fn.__annotations__ == annotations(SWEEP_SURFACE["get_app_base_dir"])
