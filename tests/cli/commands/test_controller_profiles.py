"""Controller profiles: `--controller NAME` (and $AIRTRACE_CONTROLLER) works in
controllers/NAME/, `config` alone makes one, and `airtrace controllers` lists them without a
secret and without building the engine."""

from __future__ import annotations

import json
import os
import stat

from tests.airtrace_runner import airtrace


def configure(workdir, *prefix, address="10.0.0.5", user="admin", password="pw-secret-9"):
    for args, stdin in (
        (["WLC", "wlc_ip", address], None),
        (["WLC", "wlc_user", user], None),
        (["WLC", "wlc_pasw"], f"{password}\n"),
    ):
        done = airtrace(workdir, *prefix, "config", "set", *args, stdin=stdin)
        assert done.returncode == 0, done.stderr


def test_config_makes_a_profile_with_its_own_scrambled_settings(tmp_path):
    configure(tmp_path, "--controller", "site-b.wlc_2", address="10.2.0.9", password="b-secret")
    confd = tmp_path / "controllers" / "site-b.wlc_2" / "confd"
    stored = (confd / "config.ini").read_text(encoding="utf-8")
    assert "wlc_ip = 10.2.0.9" in stored and "wlc_pasw = ENC::" in stored
    assert "b-secret" not in stored
    assert stat.S_IMODE(os.stat(confd / "config.ini").st_mode) == 0o600
    assert not (tmp_path / "confd" / "config.ini").exists()  # the default one is untouched

    # The variable names the profile as the option does; the option wins over it.
    shown = airtrace(tmp_path, "config", "show", extra_env={"AIRTRACE_CONTROLLER": "site-b.wlc_2"})
    assert shown.returncode == 0, shown.stderr
    assert "10.2.0.9" in shown.stdout and "b-secret" not in shown.stdout
    assert str(confd / "config.ini") in shown.stdout.replace("\n", "")
    # The profile's engine logs in the profile's folder.
    assert (tmp_path / "controllers" / "site-b.wlc_2" / "airtrace.log").is_file()
    assert not (tmp_path / "airtrace.log").exists()


def test_unknown_and_unsafe_profile_names(tmp_path):
    configure(tmp_path, "--controller", "wlc1")
    unknown = airtrace(tmp_path, "--controller", "wlc9", "inventory")
    assert unknown.returncode == 1
    assert "no controller profile wlc9" in unknown.stderr and "profiles: wlc1" in unknown.stderr
    assert not (tmp_path / "controllers" / "wlc9").exists()
    for name in ("../outside", ".hidden", "-x", "a/b", "wlc 1", "default/.."):
        refused = airtrace(tmp_path, "--controller", name, "config", "show")
        assert refused.returncode == 2, (name, refused.stderr)
        assert "not a controller profile name" in refused.stderr
    assert sorted(p.name for p in (tmp_path / "controllers").iterdir()) == ["wlc1"]
    assert not (tmp_path.parent / "outside").exists()


def test_controllers_lists_each_controller_without_secrets(tmp_path):
    empty = airtrace(tmp_path, "controllers")
    assert empty.returncode == 0 and "no controller configured yet" in empty.stdout
    configure(tmp_path, address="10.0.0.1", user="own-user", password="own-secret")
    configure(tmp_path, "--controller", "b-wlc", address="10.0.0.2", password="b-secret")
    configure(tmp_path, "--controller", "a-wlc", address="10.0.0.3", password="a-secret")
    (tmp_path / "controllers" / "c-half").mkdir()  # made, never configured

    listed = airtrace(tmp_path, "--controller", "nowhere", "controllers", "--json")
    assert listed.returncode == 0, listed.stderr
    assert "secret" not in listed.stdout
    found = json.loads(listed.stdout)["controllers"]
    assert [(c["name"], c["address"], c["folder"]) for c in found] == [
        ("default", "10.0.0.1", "."),
        ("a-wlc", "10.0.0.3", os.path.join("controllers", "a-wlc")),
        ("b-wlc", "10.0.0.2", os.path.join("controllers", "b-wlc")),
        ("c-half", "", os.path.join("controllers", "c-half")),
    ]
    assert found[0]["user"] == "own-user" and found[3]["problem"] == "not configured yet"
    assert {c["runs"] for c in found} == {0}
    table = airtrace(tmp_path, "controllers")
    assert table.returncode == 0 and "own-secret" not in table.stdout
    assert "a-wlc" in table.stdout and "10.0.0.3" in table.stdout
    assert not list(tmp_path.glob("**/RUN*"))  # no engine, no run folder


FLEET_REFUSALS = [
    (["--controllers", "wlc9", "flash-check"], "no controller profile wlc9"),
    (["--controllers", "../x", "poll"], "not a controller profile name"),
    (["--controllers", "default", "flash-check", "--json"], "--json is not for a fleet"),
    (["inventory"], "'inventory' is not one of"),
]


def test_fleet_refuses_before_starting_anything(tmp_path):
    done = airtrace(tmp_path, "config", "set", "WLC", "wlc_ip", "10.0.0.5")
    assert done.returncode == 0, done.stderr
    for args, message in FLEET_REFUSALS:
        refused = airtrace(tmp_path, "fleet", *args)
        assert refused.returncode in (1, 2), args
        assert message in refused.stderr, args
    assert not list(tmp_path.glob("**/RUN*"))
