"""A flash-check campaign against the lab, as a user runs it: a first check, a week later the
same fleet with changed states (some APs recovered, others newly exposed, a few more APs) and an
AP that cannot be reached, its retry, then `airtrace report` and `airtrace diff` over the
history."""

from __future__ import annotations

import dataclasses
import json
from datetime import datetime, timedelta

import pytest

from airtrace.lab import Fault, LabSetup
from airtrace.lab import faults as f
from airtrace.lab.fleet.groups import recovery_group
from airtrace.lab.process.config_ini import write_config_ini
from airtrace.lab.process.runner import start_lab
from tests.airtrace_runner import airtrace
from tests.e2e.test_flash_check_workflow import RECOVERY

NO_ACTION = "no action needed"
UNCHECKED = "not checked"
BLOCK = 9  # a block of addresses of its own: the week's labs and the retry's share it
WEEK_ONE = LabSetup(aps=14, seed=5, states_seed=1, block=BLOCK)
WEEK_TWO = LabSetup(aps=17, seed=5, states_seed=2, block=BLOCK)


def verdict_of(ap) -> str:
    group = recovery_group(ap)
    return RECOVERY[group] if group is not None else NO_ACTION


def flash_check(workdir, *args, code=0):
    done = airtrace(workdir, "flash-check", *args)
    assert done.returncode == code, done.stdout + done.stderr
    folder = done.stdout.split("run folder: ", 1)[1].split("\n", 1)[0]
    return folder, done.stdout


def results(workdir, folder):
    return json.loads((workdir / folder / "results.json").read_text(encoding="utf-8"))


def read(workdir, *args):
    done = airtrace(workdir, *args, "--json")
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def a_week_back(workdir, folder):
    """The run made a week earlier: its times moved back in its results.json."""
    path = workdir / folder / "results.json"
    doc = json.loads(path.read_text(encoding="utf-8"))
    for key in ("started", "finished"):
        moment = datetime.fromisoformat(doc["run"][key]) - timedelta(days=7)
        doc["run"][key] = moment.isoformat(timespec="seconds")
    path.write_text(json.dumps(doc, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")


@pytest.fixture(scope="module")
def campaign(tmp_path_factory):
    """The working folder after the campaign, the labs of both weeks and the runs' folders."""
    workdir = tmp_path_factory.mktemp("campaign")
    with start_lab(WEEK_ONE) as first_lab:
        write_config_ini(first_lab.config_values(), workdir)
        first, _ = flash_check(workdir)
    a_week_back(workdir, first)
    week_two = start_lab(WEEK_TWO)
    # The AP that is unreachable at the second check: one that the flash check polls.
    polled = {ap["name"] for ap in results(workdir, first)["aps"]}
    unreachable = next(ap for ap in week_two.fleet.aps if ap.name in polled and ap.position > 1)
    week_two.stop()
    faulty = dataclasses.replace(WEEK_TWO, faults={unreachable.position: Fault(f.CLOSED_PORT)})
    with start_lab(faulty) as second_lab:
        second, shown = flash_check(workdir, code=3)
    with start_lab(WEEK_TWO) as second_lab:
        retry, _ = flash_check(workdir, "--retry", workdir / second)
    return workdir, first_lab, second_lab, unreachable, (first, second, retry), shown


def names_of(workdir, folder):
    """A run's name in the history, from its folder."""
    return read(workdir, "show", folder)["run"]["name"]


def test_report_merges_the_check_and_its_retry_into_every_ap_once(campaign):
    workdir, _, lab, unreachable, (first, second, retry), _ = campaign
    picture = read(workdir, "report")
    second_name, retry_name = names_of(workdir, second), names_of(workdir, retry)
    assert picture["run"]["runs"] == [second_name, retry_name]  # the week before is left out
    aps = picture["aps"]
    polled = [ap["name"] for ap in results(workdir, second)["aps"]]
    assert [ap["name"] for ap in aps] == polled  # each AP once, in the check's order
    for ap in aps:
        truth = lab.fleet.ap(ap["name"])
        assert ap["ap_key"] == f"sn:{truth.serial}"
        assert ap["group"] == verdict_of(truth), ap
        assert ap["run"] == (retry_name if ap["name"] == unreachable.name else second_name)
    # The groups' AP lists are named, with the flash check that checks them again.
    lists = picture["run"]["group_lists"]
    assert set(lists) == {ap["group"] for ap in aps} - {NO_ACTION}
    for files in lists.values():
        assert all((workdir / path).is_file() for path in files)
    page, table = workdir / "campaign.html", workdir / "campaign.csv"
    text = airtrace(workdir, "report", "--html", page, "--csv", table)
    assert text.returncode == 0, text.stderr
    for group, files in lists.items():
        assert f"  {group}: {files[0]}\n" in text.stdout
        if group != UNCHECKED:
            assert f"    next: airtrace flash-check --from-list {files[0]}\n" in text.stdout
    assert len(table.read_text(encoding="utf-8").splitlines()) == len(aps) + 1
    assert page.read_text(encoding="utf-8").count("<tr data-group") == len(aps)


def test_diff_names_each_change_between_the_two_weeks(campaign):
    workdir, first_lab, second_lab, unreachable, (first, second, _), _ = campaign
    before = {ap.serial: verdict_of(ap) for ap in first_lab.fleet.aps}
    after = {ap.serial: verdict_of(ap) for ap in second_lab.fleet.aps}
    after[unreachable.serial] = UNCHECKED
    checked = {
        run: {second_lab.fleet.ap(ap["name"]).serial for ap in results(workdir, run)["aps"]}
        for run in (first, second)
    }
    expected = []
    for serial in checked[second] | checked[first]:
        was = before[serial] if serial in checked[first] else None
        now = after[serial] if serial in checked[second] else None
        if was is None:
            expected.append(("added", serial))
        elif now is None:
            expected.append(("gone", serial))
        elif now not in (NO_ACTION, UNCHECKED) and was in (NO_ACTION, UNCHECKED):
            expected.append(("newly susceptible", serial))
        elif was not in (NO_ACTION, UNCHECKED) and now == NO_ACTION:
            expected.append(("recovered", serial))
        elif was != now and UNCHECKED not in (was, now) and NO_ACTION not in (was, now):
            expected.append(("changed group", serial))
        elif now == UNCHECKED and was != UNCHECKED:
            expected.append(("newly not checked", serial))

    found = read(workdir, "diff", first, second)
    assert sorted((c["kind"], c["ap_key"][3:]) for c in found["aps"]) == sorted(expected)
    kinds = {kind for kind, _ in expected}
    assert {"recovered", "newly susceptible", "newly not checked", "added"} <= kinds
    assert found["run"]["counts"]["newly not checked"] == 1

    text = airtrace(workdir, "diff", first, second)
    assert text.returncode == 0, text.stderr
    for kind in kinds:
        assert f"{kind} (" in text.stdout
    assert (
        text.stdout.strip()
        .splitlines()[-1]
        .startswith(f"{names_of(workdir, first)} -> {names_of(workdir, second)}: ")
    )


def test_the_second_checks_report_says_what_changed_since_the_first(campaign):
    workdir, _, _, _, (first, second, _), shown = campaign
    page = (workdir / second / "report.html").read_text(encoding="utf-8")
    assert f"at the last check ({names_of(workdir, first)})" in page
    assert 'class="chart trend"' in page
    first_page = (workdir / first / "report.html").read_text(encoding="utf-8")
    assert "First check of this controller" in first_page and "chart trend" not in first_page
    # The console summary names the groups' AP lists and the step that checks them again.
    assert "AP lists of the groups" in shown
    assert f"    next: airtrace flash-check --from-list {second}/ap_list_" in shown


def test_report_and_diff_leave_no_run_folder_and_refuse_an_unknown_run(campaign):
    workdir = campaign[0]
    before = sorted(p for p in workdir.glob("data/*/*/*/*") if p.is_dir())
    missing = airtrace(workdir, "diff", "2026/01/01/RUN9", campaign[4][0])
    assert missing.returncode == 1 and "'airtrace runs'" in missing.stderr
    assert airtrace(workdir, "report", "--json").returncode == 0
    assert sorted(p for p in workdir.glob("data/*/*/*/*") if p.is_dir()) == before
