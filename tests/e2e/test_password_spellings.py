"""Every spelling of the SFTP password command that the device accepts (case, runs of blanks and
tabs, a shortened keyword) is sent as written and leaks its password nowhere: not into the AP
logs, the controller's output file, airtrace.log or the --verbose output, for AP polls and
controller runs alike, through the command line against the lab."""

from __future__ import annotations

from pathlib import Path

from airtrace.cli.services.safe_text import for_terminal
from airtrace.lab import LabSetup
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import airtrace

MASK = "********"

# The command, with {} for its password, and how logs show it. netmiko waits for the echo of a
# command it sends, which a device that completes a word on a tab never gives back as sent: the
# spelling with tabs is typed, as a confirmed command is, and the device echoes it.
SPELLINGS = [
    ("ip sftp password {}", "ip sftp password "),
    ("ip sftp pass {}", "ip sftp pass "),
    ("ip sftp p {}", "ip sftp p "),
    ("IP SFTP PASSWORD {}", "IP SFTP PASSWORD "),
    ("ip  sftp  password {}", "ip  sftp  password "),
    ("%ip\tsftp\tPassw\t{}%", "ip\tsftp\tPassw\t"),
]
SECRETS = [f"zq{n}-s3cr3t" for n in range(len(SPELLINGS))]


def _commands_file(folder: Path) -> Path:
    path = folder / "password_commands.txt"
    lines = [
        command.format(secret) for (command, _), secret in zip(SPELLINGS, SECRETS, strict=True)
    ]
    path.write_text("\n".join(lines) + "\n", encoding="utf-8")
    return path


def _leaks(done, workdir: Path) -> list[str]:
    """Where a password shows: the run's output and error, or a file of the working folder."""
    places = {"stdout": done.stdout, "stderr": done.stderr}
    for path in workdir.rglob("*"):
        if path.is_file():
            places[str(path)] = path.read_text(encoding="utf-8", errors="replace")
    return [f"{where}: {s}" for where, text in places.items() for s in SECRETS if s in text]


def _blocks(shown: str) -> str:
    return f"\n<cmd string='{shown}{MASK}'>\n\t{shown}{MASK}\n"


def test_no_spelling_leaks_its_password_from_an_ap_poll_or_a_controller_run(lab_factory, tmp_path):
    lab = lab_factory(LabSetup(aps=2, seed=3))
    commands = _commands_file(tmp_path)  # outside the working folder, which must hold no password
    workdir = tmp_path / "work"
    workdir.mkdir()
    write_config_ini(lab.config_values(), workdir)

    polled = airtrace(workdir, "--verbose", "poll", "--commands", commands, timeout=300)
    # The typed spelling is taken, but the "y" that confirms it afterwards is refused: the only
    # refusal, so the run ends with exit code 3.
    assert polled.returncode == 3, polled.stdout + polled.stderr
    typed = for_terminal(SPELLINGS[-1][1]) + MASK
    refused = [line for line in polled.stdout.splitlines() if line.startswith("[RESULT] ")]
    assert len(refused) == 2 and all(f"rejected: {typed}: % Invalid" in x for x in refused)
    assert all(x.count("% Invalid") == 1 for x in refused)
    assert _leaks(polled, workdir) == []
    ap_logs = list(workdir.rglob("AP_*.log"))
    assert len(ap_logs) == 2
    for log in ap_logs:
        text = log.read_text(encoding="utf-8")
        assert all(_blocks(shown) in text for _, shown in SPELLINGS)
    engine_log = (workdir / "airtrace.log").read_text(encoding="utf-8")
    for _, shown in SPELLINGS:
        assert f"| {for_terminal(shown)}{MASK}" in engine_log  # a tab is shown escaped
        assert f"| {for_terminal(shown)}{MASK}" in polled.stdout

    ran = airtrace(workdir, "--verbose", "wlc", "run", commands, timeout=300)
    assert ran.returncode == 3, ran.stdout + ran.stderr  # the same "y", refused by the controller
    assert _leaks(ran, workdir) == []
    [output] = workdir.rglob("*_outputs.txt")
    text = output.read_text(encoding="utf-8")
    assert all(_blocks(shown) in text for _, shown in SPELLINGS)
    for _, shown in SPELLINGS:
        assert f"[WLC] Running: {for_terminal(shown)}{MASK}" in ran.stdout
