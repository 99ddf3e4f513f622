"""An AP through real netmiko with the engine's session parameters: login, enable, every command.

Outputs are read back with the rules the engine and the flash analysis apply to them, so the
test fails when an AP prints something they would read differently from the AP's state.
"""

from __future__ import annotations

import re

import pytest

from airtrace.cli.services.command_lists import FLASH_CHECK_COMMANDS
from airtrace.lab import recovery_group


def first_line(output: str, marker: str) -> str | None:
    return next((line for line in output.splitlines() if marker in line), None)


def read_back(outputs: dict[str, str]) -> dict:
    """The AP state as the engine's identification and the flash analysis read it."""
    inventory, version = outputs["show inventory"], outputs["show version"]
    banner = first_line(version, "Cisco AP Software")
    part2 = first_line(outputs["show filesystems"], "/dev/ubivol/part2").split()[3].lower()
    # the integrity values sit on the 2nd-4th and 6th-8th non-blank output lines
    integrity = [line for line in outputs["show image integrity"].splitlines() if line.strip()]
    return {
        "serial": re.search(r"SN:\s*([A-Za-z0-9]+)", inventory).group(1),
        "model": re.search(r"PID:\s*([A-Za-z0-9\-]+)", inventory).group(1),
        "version_model": re.search(r"[Mm]odel\s+[Nn]umber\s*:\s*(\S+)", version).group(1),
        "signature": banner.split(",")[1].strip(),
        "running": re.search(r"AP Running Image\s*:\s*(.*)", version).group(1).strip(),
        "primary": first_line(version, "AP Running Image     :").split(":", 1)[1].strip(),
        "backup": first_line(version, "Backup Boot Image    :").split(":", 1)[1].strip(),
        "partition": first_line(outputs["show boot"], "BOOT path-list:").split(":", 1)[1].strip(),
        "integrity": tuple(integrity[i].split(":")[1].strip() for i in (1, 2, 3, 5, 6, 7)),
        "part2_free_mb": float(re.match(r"([0-9.]+)\s*([gmk]?)", part2).group(1)),
        "cnss_log": any(
            "root" in line and "cnssdaemon.log" in line
            for line in outputs["show flash syslogs"].splitlines()
        ),
    }


def test_login_lands_in_user_mode_and_enable_reaches_privileged(lab, sessions):
    ap = lab.aps[1]
    conn = sessions.ap(lab, ap)
    assert conn.base_prompt == ap.name
    assert conn.find_prompt() == f"{ap.name}>"
    conn.enable()
    assert conn.find_prompt() == f"{ap.name}#"


def test_wrong_secret_fails_enable(lab, sessions):
    conn = sessions.ap(lab, lab.aps[1], secret="not-the-secret")
    with pytest.raises(ValueError, match="Failed to enter enable mode"):
        conn.enable()
    assert conn.find_prompt() == f"{lab.aps[1].name}>"


# three states that between them vary every field the analysis reads
@pytest.mark.parametrize("scenario", ["partition_swap", "integrity_failed", "buggy_backup_no_cnss"])
def test_outputs_tell_the_ap_state(lab, sessions, scenario):
    ap = next(ap for ap in lab.aps if ap.scenario == scenario)
    conn = sessions.ap(lab, ap)
    conn.enable()
    for paging in ("terminal length 0", "term len 0"):
        assert conn.send_command(paging, read_timeout=30) == ""
    commands = ["show inventory", *FLASH_CHECK_COMMANDS]
    state = read_back({cmd: conn.send_command(cmd, read_timeout=120) for cmd in commands})
    assert state == {
        "serial": ap.serial,
        "model": ap.model,
        "version_model": ap.model,
        "signature": ap.signature,
        "running": ap.primary_image,
        "primary": ap.primary_image,
        "backup": ap.backup_image,
        "partition": ap.boot_partition,
        "integrity": ap.integrity,
        "part2_free_mb": ap.part2_free_mb,
        "cnss_log": ap.cnss_log,
    }
    assert (scenario == "integrity_failed") == (recovery_group(ap) == 4)


def test_sftp_settings_are_accepted_silently(lab, ap_session):
    assert ap_session.send_command("ip sftp username someone", read_timeout=180) == ""
    assert ap_session.send_command("ip sftp password pa ss|wd", read_timeout=180) == ""


def test_unknown_and_unprivileged_commands_are_invalid_input(lab, sessions):
    conn = sessions.ap(lab, lab.aps[2])
    assert "% Invalid input detected at '^' marker." in conn.send_command("show clocks")
    assert "% Invalid input" in conn.send_command("copy tftp://127.3.0.1/a flash:a")
