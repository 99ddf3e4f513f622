"""The lab's private namespace, its guard, its `netns` wrapper, and `airtrace lab`."""

from __future__ import annotations

import configparser
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

from airtrace.lab import Lab, LabSetup, NamespaceError, build_fleet, in_private_netns, start_lab
from airtrace.lab.process.cli import main as lab_main
from airtrace.lab.process.netns import MARK, netns_id

REPO = Path(__file__).resolve().parents[2]
AS_NOBODY = ("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups")

# Prints what a command run by `airtrace lab` sees: the lab's SSH greeting, its settings in the
# working folder the lab names, and that folder.
PROBE = """
import configparser, os, socket, sys
workdir = os.environ["AIRTRACE_WORKDIR"]
ini = configparser.ConfigParser(interpolation=None)
ini.read(os.path.join(workdir, "confd", "config.ini"))
with socket.create_connection((ini["WLC"]["wlc_ip"], 22), timeout=10) as sock:
    print(sock.recv(64).decode().split("-")[0], ini["AP"]["ap_user"], workdir)
sys.exit(7)
"""


def fresh_env(*paths: str) -> dict:
    """The environment of a child that must make a namespace of its own (not share this one)."""
    env = {k: v for k, v in os.environ.items() if k != MARK}
    env["PYTHONPATH"] = os.pathsep.join([str(REPO), *paths])
    return env


def test_tests_run_in_a_private_namespace():
    assert in_private_netns()
    if os.access("/proc/1/ns/net", os.R_OK):
        assert netns_id() != os.stat("/proc/1/ns/net").st_ino


def test_lab_refuses_to_start_outside_its_namespace(monkeypatch):
    monkeypatch.delenv(MARK)
    with pytest.raises(NamespaceError, match="private network namespace"):
        start_lab(LabSetup(aps=1, block=5))
    server = subprocess.run(
        [sys.executable, "-m", "airtrace.lab.process.serve"],
        input=LabSetup(aps=1, block=5).to_json() + "\n",
        capture_output=True,
        text=True,
        env=fresh_env(),
        timeout=60,
    )
    assert server.returncode == 1 and "private network namespace" in server.stderr


def test_netns_wrapper_runs_the_command_inside_and_keeps_its_exit_code():
    check = (
        "import os, socket, sys; from airtrace.lab.process.netns import MARK, netns_id; "
        "assert os.environ[MARK] == str(netns_id()); "
        "assert [n for _, n in socket.if_nameindex()] == ['lo']; sys.exit(5)"
    )
    wrapped = subprocess.run(
        [sys.executable, "-m", "airtrace.lab.process.netns", "--", sys.executable, "-c", check],
        env=fresh_env(),
        timeout=60,
    )
    assert wrapped.returncode == 5


def run_lab_cli(
    folder: Path, *prefix: str, python: str = sys.executable, paths=(), workdir=None, probe=PROBE
):
    """`airtrace [--workdir DIR] lab ...` in `folder`, running PROBE against a three-AP lab."""
    chosen = ["--workdir", str(workdir)] if workdir else []
    lab = [python, "-m", "airtrace.cli", *chosen, "lab", "--aps", "3", "--fault", "1:refused_login"]
    return subprocess.run(
        [*prefix, *lab, "--", python, "-c", probe],
        cwd=folder,
        capture_output=True,
        text=True,
        env=fresh_env(*paths),
        timeout=120,
    )


def python_for_nobody() -> tuple[str, list[str]] | None:
    """An interpreter of this Python version that any user may run, and where our packages are.

    Inside a user namespace an ordinary user cannot reach files under a private home folder,
    where a virtual environment's base interpreter may live.
    """
    site = [p for p in sys.path if p.endswith("site-packages")]
    for candidate in (
        sys.executable,
        f"/usr/bin/python{sys.version_info[0]}.{sys.version_info[1]}",
    ):
        probe = subprocess.run(
            [*AS_NOBODY, "unshare", "-rn", candidate, "-c", "import asyncssh, netmiko"],
            env=fresh_env(*site),
            capture_output=True,
        )
        if probe.returncode == 0:
            return candidate, site
    return None


def lab_settings(folder: Path) -> dict:
    ini = configparser.ConfigParser(interpolation=None)
    ini.read(folder / "confd" / "config.ini")
    return {s: dict(ini[s]) for s in ini.sections()}


def test_lab_command_works_in_a_folder_of_its_own_and_returns_the_command_code(tmp_path):
    user_config = tmp_path / "confd" / "config.ini"
    user_config.parent.mkdir()
    user_config.write_text("[WLC]\nwlc_ip = 10.9.9.9\n")
    done = run_lab_cli(tmp_path)
    assert done.returncode == 7, done.stderr
    greeting, user, workdir = done.stdout.split()
    assert (greeting, user) == ("SSH", "apadmin")
    folder = Path(workdir)
    assert folder.parent == tmp_path / "airtrace-lab"
    assert "3 APs (1 faulty)" in done.stderr and f"working folder {folder}" in done.stderr
    setup = LabSetup(aps=3)
    assert lab_settings(folder) == Lab(setup, build_fleet(setup)).config_values()
    assert (folder / "confd" / "config.ini").stat().st_mode & 0o777 == 0o600
    assert user_config.read_text() == "[WLC]\nwlc_ip = 10.9.9.9\n"  # the user's own, untouched


def test_lab_in_a_named_folder_refuses_a_configuration_it_did_not_write(tmp_path):
    mine = run_lab_cli(tmp_path, workdir=tmp_path)
    assert mine.returncode == 7, mine.stderr
    assert mine.stdout.split()[2] == str(tmp_path)
    again = run_lab_cli(tmp_path, workdir=tmp_path)  # its own configuration: written again
    assert again.returncode == 7, again.stderr

    config = tmp_path / "confd" / "config.ini"
    changed = config.read_text().replace("apadmin", "someone")
    config.write_text(changed)
    refused = run_lab_cli(tmp_path, workdir=tmp_path)
    assert refused.returncode == 1 and refused.stdout == ""
    assert refused.stderr.count("\n") == 1 and "did not write" in refused.stderr
    assert config.read_text() == changed

    missing = run_lab_cli(tmp_path, workdir=tmp_path / "nowhere")
    assert missing.returncode == 1 and "no such working folder" in missing.stderr
    assert not (tmp_path / "nowhere").exists()


@pytest.mark.skipif(
    os.geteuid() != 0 or not (shutil.which("setpriv") and shutil.which("unshare")),
    reason="needs root, setpriv and unshare to act as an ordinary user",
)
def test_lab_command_works_for_an_ordinary_user_through_a_user_namespace():
    interpreter = python_for_nobody()
    if interpreter is None:
        pytest.skip("no interpreter with the lab's packages that an ordinary user can run")
    folder = Path(tempfile.mkdtemp())
    folder.chmod(0o777)
    try:
        done = run_lab_cli(folder, *AS_NOBODY, python=interpreter[0], paths=interpreter[1])
        assert done.returncode == 7, done.stderr
        assert done.stdout.split()[:2] == ["SSH", "apadmin"]
    finally:
        shutil.rmtree(folder)


def test_lab_command_refuses_bad_options(tmp_path):
    done = subprocess.run(
        [sys.executable, "-m", "airtrace.lab", "--aps", "2", "--fault", "5:hang", "--", "true"],
        cwd=tmp_path,
        capture_output=True,
        text=True,
        env=fresh_env(),
        timeout=60,
    )
    assert done.returncode == 2 and "fault for AP position 5" in done.stderr
    assert not (tmp_path / "confd").exists()


@pytest.mark.parametrize(
    "options",
    [
        ["--controllers", "2", "--demo"],
        ["--controllers", "2", "--jump-host"],
        ["--controllers", "0"],
    ],
)
def test_lab_refuses_controllers_it_cannot_serve(tmp_path, capsys, options):
    with pytest.raises(SystemExit) as refused:
        lab_main([*options, "--", "true"], workdir=tmp_path)
    assert refused.value.code == 2
    assert "controllers" in capsys.readouterr().err
    assert list(tmp_path.iterdir()) == []
