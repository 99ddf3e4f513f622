"""Inventories for other tools: Nornir's SimpleInventory hosts file and an Ansible YAML
inventory, read back as YAML; every AP a host of its own, groups Ansible accepts, no secret."""

from __future__ import annotations

import re

import pytest
import yaml

from airtrace.cli.services.inventory_export import (
    ExportedAp,
    ansible_inventory,
    export_text,
    nornir_hosts,
)
from airtrace.lab import LabSetup
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import airtrace

XE = ("9130", "9136")
APS = [
    ExportedAp("HQ-AP1", "10.0.0.1", "C9130AXI-B", "site-hq"),
    ExportedAp("HQ-AP2", "10.0.0.2", "C9120AXI-B", "site_hq"),  # meets site-hq in one name
    ExportedAp("HQ-AP1", "10.0.0.3", "C9136I-B", "Floor 2 'East'"),  # a name given twice
    ExportedAp("", "10.0.0.4", "C9130AXI-B", ""),  # no name, no tag
    ExportedAp("null", "10.0.0.5", "C9130AXI-B", "yes: \x1b[2J"),  # YAML words, a control
]


def test_nornir_hosts_name_each_ap_once_with_its_address_platform_and_data():
    hosts = yaml.safe_load(export_text("nornir", APS, XE))
    assert hosts == nornir_hosts(APS, XE)
    assert list(hosts) == ["HQ-AP1", "HQ-AP2", "HQ-AP1@10.0.0.3", "10.0.0.4", "null"]
    assert [h["hostname"] for h in hosts.values()] == [ap.address for ap in APS]
    assert [h["platform"] for h in hosts.values()] == ["cisco_xe", "cisco_ios"] + ["cisco_xe"] * 3
    assert hosts["null"]["data"] == {
        "ap_name": "null",
        "model": "C9130AXI-B",
        "site_tag": "yes: \x1b[2J",
    }


def test_ansible_groups_by_site_tag_and_model_with_names_ansible_accepts():
    inventory = yaml.safe_load(export_text("ansible", APS, XE))
    assert inventory == ansible_inventory(APS)
    hosts, groups = inventory["all"]["hosts"], inventory["all"]["children"]
    assert hosts["HQ-AP1@10.0.0.3"] == {
        "ansible_host": "10.0.0.3",
        "ap_name": "HQ-AP1",
        "model": "C9136I-B",
        "site_tag": "Floor 2 'East'",
    }
    members = {name: list(group["hosts"]) for name, group in groups.items()}
    assert members == {
        "site_site_hq": ["HQ-AP1"],
        "model_C9130AXI_B": ["HQ-AP1", "10.0.0.4", "null"],
        "site_site_hq_2": ["HQ-AP2"],
        "model_C9120AXI_B": ["HQ-AP2"],
        "site_Floor_2__East_": ["HQ-AP1@10.0.0.3"],
        "model_C9136I_B": ["HQ-AP1@10.0.0.3"],
        "site_yes____2J": ["null"],
    }
    assert all(re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name) for name in groups)
    assert all(host in hosts for names in members.values() for host in names)


@pytest.fixture(scope="module")
def lab(lab_factory):
    return lab_factory(LabSetup(aps=6, seed=21, sites=(("site-a", "A"), ("site-ab", "AB"))))


def test_inventory_exports_the_controllers_aps_without_secrets(tmp_path, lab):
    values = lab.config_values()
    write_config_ini(values, tmp_path)
    nornir, ansible = tmp_path / "out" / "hosts.yaml", tmp_path / "ansible.yaml"
    exports = ["--export", "nornir", nornir, "--export", "ansible", ansible]
    done = airtrace(tmp_path, "inventory", *exports)
    assert done.returncode == 0, done.stdout + done.stderr
    assert f"nornir inventory written to {nornir}" in done.stdout
    hosts = yaml.safe_load(nornir.read_text(encoding="utf-8"))
    assert {name: (h["hostname"], h["data"]["site_tag"]) for name, h in hosts.items()} == {
        ap.name: (ap.ip, ap.site_tag) for ap in lab.aps
    }
    groups = yaml.safe_load(ansible.read_text(encoding="utf-8"))["all"]["children"]
    assert sorted(groups["site_site_ab"]["hosts"]) == [ap.name for ap in lab.aps[1:4]]
    secrets = [
        value
        for section in values.values()
        for key, value in section.items()
        if "pasw" in key or "enable" in key or "password" in key
    ]
    assert secrets and all(len(secret) > 3 for secret in secrets)
    for written in (nornir, ansible):
        text = written.read_text(encoding="utf-8")
        assert not any(secret in text for secret in secrets)
