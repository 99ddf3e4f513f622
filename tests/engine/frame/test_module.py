"""Start-up of SweepCore: the banner, the folders, the constants and the names it binds."""

import base64
import configparser
import dataclasses
import datetime
import math
import os
import pathlib
import re
import socket
import sys
import threading
import time
import typing
from concurrent import futures
from pathlib import Path

import netmiko
import pytest

BANNER = ">>> LOADED SweepCore FROM: {}\n"


def folder_state(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))


class TestStartUp:
    def test_import_prints_the_banner_and_creates_the_folders(self, module_copy, run_python):
        folder = module_copy.parent
        done = run_python(
            """
            import SweepCore
            print(SweepCore.BASE_DIR, SweepCore.CONFD, SweepCore.DATA_ROOT, sep="\\n")
            """,
            folder,
        )
        assert done.returncode == 0, done.stderr
        base = folder.resolve()
        assert (
            done.stdout
            == BANNER.format(module_copy) + f"{base}\n{base / 'confd'}\n{base / 'data'}\n"
        )
        assert (folder / "confd").is_dir() and (folder / "data").is_dir()

    def test_second_import_changes_nothing(self, module_copy, run_python):
        folder = module_copy.parent
        assert run_python("import SweepCore", folder).returncode == 0
        (folder / "confd" / "config.ini").write_text("[wlc]\n")
        before = folder_state(folder)
        again = run_python("import SweepCore\nimport SweepCore", folder)
        assert again.returncode == 0, again.stderr
        assert again.stdout == BANNER.format(module_copy)  # once per process
        assert folder_state(folder) == before
        assert (folder / "confd" / "config.ini").read_text() == "[wlc]\n"

    def test_no_standard_output_skips_the_banner_silently(self, module_copy, run_python):
        done = run_python(
            """
            sys.stdout = None
            import SweepCore
            sys.stderr.write(str(SweepCore.DATA_ROOT.is_dir()))
            """,
            module_copy.parent,
        )
        assert (done.returncode, done.stdout, done.stderr) == (0, "", "True")

    @pytest.mark.parametrize(
        ("prelude", "flags", "error"),
        [
            pytest.param(
                "sys.modules['netmiko'] = None", (), "ModuleNotFoundError", id="netmiko-blocked"
            ),
            pytest.param("", ("-S",), "ModuleNotFoundError", id="no-site-packages"),
        ],
    )
    def test_without_netmiko_the_banner_shows_then_the_import_fails(
        self, module_copy, run_python, prelude, flags, error
    ):
        done = run_python(
            f"""
            {prelude}
            try:
                import SweepCore
            except ImportError as e:
                print(type(e).__name__, e.name, "SweepCore" in sys.modules)
            """,
            module_copy.parent,
            *flags,
        )
        assert done.returncode == 0, done.stderr
        assert done.stdout == BANNER.format(module_copy) + f"{error} netmiko False\n"

    @pytest.mark.parametrize("blocked", ["confd", "data"])
    def test_a_file_in_place_of_a_folder_fails_the_import_with_the_os_error(
        self, module_copy, run_python, blocked
    ):
        folder = module_copy.parent
        (folder / blocked).write_text("in the way")
        done = run_python(
            """
            try:
                import SweepCore
            except OSError as e:
                print(type(e).__name__, e.filename)
            """,
            folder,
        )
        assert done.returncode == 0, done.stderr
        expected = BANNER.format(module_copy) + f"FileExistsError {folder.resolve() / blocked}\n"
        assert done.stdout == expected
        assert (folder / "confd").is_dir() == (blocked == "data")


def test_constants(sweep):
    SweepCore = sweep
    assert SweepCore.QCA_PREFIXES == (
        "9117", "9124", "9130", "9136", "9162", "9163", "9164", "9166",
        "9167", "9171", "9172", "9174", "9176", "9178", "9179",
    )  # fmt: skip
    assert SweepCore.ENC_PREFIX == "ENC::"
    key = SweepCore._XOR_KEY
    assert type(key) is str and len(key) == 13 and key.isascii()
    assert isinstance(SweepCore.BASE_DIR, Path) and SweepCore.BASE_DIR.is_absolute()


@pytest.mark.parametrize(
    ("model", "matches"),
    [("c9130axi-b", True), ("C9120AXI-B", False), ("AIR-C9166I-B", True), ("", False)],
)
def test_qca_prefixes_match_as_substrings_of_the_upper_cased_model(sweep, model, matches):
    assert any(p in model.upper() for p in sweep.QCA_PREFIXES) is matches


IMPORTED = {
    "os": os,
    "re": re,
    "time": time,
    "math": math,
    "socket": socket,
    "configparser": configparser,
    "dataclass": dataclasses.dataclass,
    "datetime": datetime.datetime,
    **{name: getattr(typing, name) for name in ("Callable", "Dict", "List", "Optional", "Tuple")},
    "threading": threading,
    "ThreadPoolExecutor": futures.ThreadPoolExecutor,
    "as_completed": futures.as_completed,
    "ConnectHandler": netmiko.ConnectHandler,
    "sys": sys,
    "Path": pathlib.Path,
    "base64": base64,
}

# Module-level names in the order in which start-up binds them.
DEFINITION_ORDER = [
    *list(IMPORTED)[:-1],
    "get_app_base_dir",
    "BASE_DIR",
    "CONFD",
    "DATA_ROOT",
    "QCA_PREFIXES",
    "ensure_dir",
    "today_data_dir",
    "_safe_write_append",
    "_safe_filename",
    "_is_ipv4",
    "ssh_port_open",
    "ApRow",
    "base64",
    "ENC_PREFIX",
    "_XOR_KEY",
    "_xor_bytes",
    "encrypt_value",
    "decrypt_value",
    "IniStore",
    "WlcParse",
    "compute_max_workers",
    "SweepCore",
]


@pytest.mark.parametrize("name", list(IMPORTED))
def test_imported_names_are_bound_in_the_namespace(sweep, name):
    assert getattr(sweep, name) is IMPORTED[name]


def test_names_are_bound_in_start_up_order(sweep):
    bound = [name for name in vars(sweep) if name in DEFINITION_ORDER]
    assert bound == [name for name in DEFINITION_ORDER if name in bound]
    assert {"get_app_base_dir", "ssh_port_open", "ApRow", "SweepCore"} <= set(bound)
