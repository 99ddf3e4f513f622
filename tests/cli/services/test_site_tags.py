"""Site tags that are real: every AP carries its own tag from the controller's tag summary, in
an unfiltered inventory and run too; a tag selects exactly its APs and combines with a model
group; an unknown tag names the closest known ones; --ap reaches beyond a flash check's list."""

from __future__ import annotations

import json
from pathlib import Path

import pytest

from airtrace.cli.services.ap_sources import (
    FULL_INVENTORY_FILE,
    INVENTORY_FILE,
    ListedAp,
    known_aps,
    named,
    save_full_inventory,
)
from airtrace.cli.services.tag_summary import closest_tags, site_tags_by_ap, tagged_aps
from airtrace.errors import UserError
from airtrace.lab import LabSetup
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import airtrace

# Seed 21 over these sites: site-a holds A-AP0001, A-AP0005 and A-AP0006; site-ab (whose tag
# holds "site-a") AB-AP0002 to AB-AP0004; AB-AP0003, a C9120AXI-B, is no flash-check model.
SITES = (("site-a", "A"), ("site-ab", "AB"))


@pytest.fixture(scope="module")
def lab(lab_factory):
    return lab_factory(LabSetup(aps=6, seed=21, sites=SITES))


@pytest.fixture
def workdir(tmp_path, lab):
    write_config_ini(lab.config_values(), tmp_path)
    return tmp_path


def run(workdir: Path, *args: str, code: int = 0):
    done = airtrace(workdir, *args)
    assert done.returncode == code, done.stdout + done.stderr
    return done


def tags_of(doc: dict) -> dict[str, str]:
    return {ap["name"]: ap["site_tag"] for ap in doc["aps"]}


def run_folders(workdir: Path) -> list[Path]:
    return sorted((workdir / "data").glob("*/*/*/RUN*"))


def test_an_unfiltered_inventory_and_run_carry_every_aps_own_tag(workdir, lab):
    own = {ap.name: ap.site_tag for ap in lab.aps}
    inventory = json.loads(run(workdir, "inventory", "--json").stdout)
    assert tags_of(inventory) == own
    listed = json.loads(run(workdir, "select", "--list-tags", "--json").stdout)
    assert tags_of(listed) == own
    assert listed["site_tags"] == [
        {"site_tag": "site-a", "aps": 3},
        {"site_tag": "site-ab", "aps": 3},
    ]

    commands = workdir / "commands.txt"
    commands.write_text("show boot\n", encoding="utf-8")
    run(workdir, "poll", "--commands", str(commands))
    results = json.loads((run_folders(workdir)[-1] / "results.json").read_text(encoding="utf-8"))
    assert tags_of(results) == own


@pytest.mark.parametrize(
    ("args", "chosen"),
    [
        # The engine alone would also take site-ab's APs, whose tag holds "site-a".
        (["--site-tag", "site-a"], ["A-AP0001", "A-AP0005", "A-AP0006"]),
        (["--site-tag", "site-ab", "--model-group", "9124"], ["AB-AP0004"]),
        (["--model-group", "9124", "--site-tag", "site-a"], ["A-AP0005"]),
        (["--model-group", "9130", "--flash-check"], ["A-AP0001", "AB-AP0002"]),
    ],
)
def test_a_site_tag_selects_exactly_its_aps_and_combines_with_a_model_group(
    workdir, lab, args, chosen
):
    doc = json.loads(run(workdir, "select", *args, "--json").stdout)
    own = {ap.name: ap.site_tag for ap in lab.aps}
    assert tags_of(doc) == {name: own[name] for name in chosen}
    lines = (workdir / "confd" / "ap_ip_list.txt").read_text(encoding="utf-8").splitlines()
    by_name = {ap.name: ap for ap in lab.aps}
    assert lines == [f"{by_name[n].ip} {by_name[n].model} {own[n]}" for n in chosen]


@pytest.mark.parametrize(
    ("tag", "hint"),
    [
        ("Site-A", "'Site-A' Site Tag Name Does not exists; closest known site tags: site-a"),
        ("site-b", "closest known site tags: site-ab, site-a"),
        # held by the lines of both tags, but the tag of no AP
        ("ite-a", "'ite-a' Site Tag Name Does not exists; closest known site tags: site-a, si"),
        ("zz", "known site tags: site-a, site-ab (airtrace select --list-tags lists them)"),
    ],
)
def test_an_unknown_site_tag_names_the_closest_known_tags(workdir, tag, hint):
    lists = workdir / "confd" / "ap_ip_list.txt"
    lists.write_text("earlier\n", encoding="utf-8")
    done = run(workdir, "select", "--site-tag", tag, code=1)
    assert hint in done.stderr and len(done.stderr.splitlines()) == 1, done.stderr
    assert lists.read_text(encoding="utf-8") == "earlier\n"


def test_ap_names_reach_every_ap_of_the_last_full_inventory(workdir, lab):
    run(workdir, "inventory")
    narrowed = run(workdir, "inventory", "--flash-check").stdout
    assert "AB-AP0003" not in narrowed  # a C9120AXI-B: no model of the flash check
    commands = workdir / "commands.txt"
    commands.write_text("show boot\n", encoding="utf-8")
    run(workdir, "poll", "--commands", str(commands), "--ap", "AB-AP0003", "--ap", "A-AP0001")
    results = json.loads((run_folders(workdir)[-1] / "results.json").read_text(encoding="utf-8"))
    assert [(ap["name"], ap["site_tag"], ap["status"]) for ap in results["aps"]] == [
        ("AB-AP0003", "site-ab", "ok"),
        ("A-AP0001", "site-a", "ok"),
    ]


def test_tags_are_read_per_ap_and_suggested_by_likeness():
    header = (
        f"{'AP Name':<34}{'AP Mac':<17}{'Site Tag Name':<34}{'Policy Tag Name':<34}"
        f"{'RF Tag Name':<34}{'Misconfigured':<17}Tag Source"
    )
    row = "{:<34}a4b2.3900.0001   {:<34}default-policy-tag  default-rf-tag  No  Static"
    output = "\n".join(
        ["Number of APs: 3", "", header, "-" * 180]
        + [row.format("AP-1", "Floor 2 'East'"), row.format("AP-2", "hq"), row.format("AP-1", "x")]
    )
    assert list(tagged_aps(output)) == [("AP-1", "Floor 2 'East'"), ("AP-2", "hq"), ("AP-1", "x")]
    assert site_tags_by_ap(output) == {"AP-1": "Floor 2 'East'", "AP-2": "hq"}
    known = ["site-hq", "site-north", "default-site-tag"]
    assert closest_tags("SITE-HQ", known)[0] == "site-hq"
    assert closest_tags("site-nort", known)[0] == "site-north"
    assert closest_tags("zz", known) == []


def test_known_aps_join_the_latest_list_and_the_last_full_inventory(tmp_path):
    full = [
        ListedAp("10.0.0.1", "C9130AXI-B", "AP-1", "site-a"),
        ListedAp("10.0.0.2", "C9120AXI-B", "AP-2", "site-b"),
    ]
    save_full_inventory(tmp_path, {"controller": "10.0.0.9"}, full)
    # a later flash check's list: its models only, one AP new since
    latest = "10.0.0.1 C9130AXI-B AP-1\n10.0.0.3 C9136I-B AP-3\n"
    (tmp_path / INVENTORY_FILE).write_text(latest, encoding="utf-8")
    assert known_aps(tmp_path) == [
        ListedAp("10.0.0.1", "C9130AXI-B", "AP-1", "site-a"),
        ListedAp("10.0.0.3", "C9136I-B", "AP-3", ""),
        ListedAp("10.0.0.2", "C9120AXI-B", "AP-2", "site-b"),
    ]
    assert named(["AP-2"], tmp_path) == [full[1]]

    (tmp_path / FULL_INVENTORY_FILE).write_text('{"aps": [{"name": 1}]}', encoding="utf-8")
    with pytest.raises(UserError, match="is not an inventory of airtrace"):
        named(["AP-2"], tmp_path)
