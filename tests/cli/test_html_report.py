"""report.html of a real lab flash-check poll: its static HTML, and the page in headless Chromium.

The run folder comes from the engine polling the lab (one AP behind a closed port, one AP whose
name is an HTML attack) with the run's results.json beside the logs; `airtrace analyze` then
writes the text report and report.html as after a flash check.
"""

from __future__ import annotations

import json
import os
import re
import shutil
import subprocess
import sys
from collections import Counter
from html.parser import HTMLParser
from pathlib import Path

import pytest

from airtrace.cli.command_lists import FLASH_CHECK_COMMANDS
from airtrace.cli.recovery import NO_ACTION_NEEDED, NOT_CHECKED, RECOVERY_ORDER
from airtrace.lab import recovery_group
from airtrace.lab.process.config_ini import write_config_ini
from tests.engine_loader import engine_module
from tests.oracles.safe_filename import safe_filename

HOSTILE = '<script>alert(1)</script>&amp;"'
FLASH_CHECK = "AP Flash Checker"
NOT_POLLED = {
    "name": "SPARE-AP0099",
    "address": "127.99.0.1",
    "model": "C9130AXI-B",
    "site_tag": "",
    "status": "not_polled",
    "reason": "interrupted",
    "detail": "",
    "started": "",
    "finished": "",
    "log": "",
    "group": "",
}


@pytest.fixture(scope="module")
def lab_run(cli_lab, tmp_path_factory):
    """(run folder, results document, expected group per AP name, `airtrace analyze --json`) of a
    lab flash-check poll."""
    lab, sweep = cli_lab, engine_module()
    base = tmp_path_factory.mktemp("report")
    write_config_ini(lab.config_values(), base)
    (base / "data").mkdir()
    with pytest.MonkeyPatch.context() as patch:
        patch.setattr(sweep, "CONFD", base / "confd")
        patch.setattr(sweep, "DATA_ROOT", base / "data")
        engine = sweep.SweepCore(log_cb=lambda line: None)
        engine.workflow = FLASH_CHECK
        rows = engine.fetch_full_ap_list()
        rows[1].name = HOSTILE  # the run header carries the name the host gives
        polled = engine.run_ap_poller(rows, "AP", list(FLASH_CHECK_COMMANDS), FLASH_CHECK)
    folder = engine.data_dir
    aps, expected = [], {}
    for row, (_, _, status) in zip(rows, polled, strict=True):
        log = f"AP_{safe_filename(row.name)}.log"
        ok = status == "Success"
        aps.append(
            {
                "name": row.name,
                "address": row.ip,
                "model": row.model,
                "site_tag": row.site_tag,
                "status": "ok" if ok else "failed",
                "reason": "" if ok else "port closed",
                "detail": status,
                "started": "2026-12-15T10:00:00",
                "finished": "2026-12-15T10:00:09",
                "log": log if os.path.isfile(os.path.join(folder, log)) else "",
                "group": "",
            }
        )
        group = recovery_group(next(ap for ap in lab.aps if ap.ip == row.ip))
        expected[row.name] = (
            NOT_CHECKED if not ok else RECOVERY_ORDER[group - 1] if group else NO_ACTION_NEEDED
        )
    aps.append(NOT_POLLED)
    expected[NOT_POLLED["name"]] = NOT_CHECKED
    results = {
        "run": {
            "folder": folder,
            "controller": lab.wlc_ip,
            "command": "flash-check",
            "started": "2026-12-15T10:00:00",
            "finished": "2026-12-15T10:00:10",
            "selection": f"all {len(rows) + 1} APs",
        },
        "aps": aps,
    }
    Path(folder, "results.json").write_text(json.dumps(results), encoding="utf-8")
    done = subprocess.run(
        [sys.executable, "-m", "airtrace.cli", "--workdir", str(base), "analyze", folder, "--json"],
        capture_output=True,
        text=True,
        timeout=120,
    )
    assert done.returncode == 3, done.stderr  # the run has APs that were not checked
    return folder, results, expected, done


def test_analyze_json_is_the_only_output_and_carries_every_ap(lab_run):
    folder, results, expected, done = lab_run
    document = json.loads(done.stdout)  # nothing but the document on stdout
    assert "HTML report:" in done.stderr
    assert document["run"]["html_report"] == os.path.join(folder, "report.html")
    assert document["run"]["controller"] == results["run"]["controller"]
    assert [ap["name"] for ap in document["aps"]] == [ap["name"] for ap in results["aps"]]
    assert {ap["name"]: ap["group"] for ap in document["aps"]} == expected
    closed = next(ap for ap in document["aps"] if ap["status"] == "failed")
    assert (closed["reason"], closed["group"], closed["primary_image"]) == (
        "port closed",
        NOT_CHECKED,
        None,
    )
    checked = [ap for ap in document["aps"] if ap["status"] == "ok"]
    assert all(ap["signature"] and ap["boot_partition"] for ap in checked)


class _Page(HTMLParser):
    """What a reader without a browser finds in the page: the AP table's rows as cell texts, the
    failed APs, every tag and every link."""

    def __init__(self) -> None:
        super().__init__(convert_charrefs=True)
        self.tags: list[str] = []
        self.links: list[str] = []
        self.tables: dict[str, list[list[str]]] = {}
        self._table: str | None = None
        self._in_body = False
        self._cell: list[str] | None = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.tags.append(tag)
        self.links += [attrs[a] for a in ("href", "src") if attrs.get(a)]
        if tag == "table":
            self._table = attrs.get("id")
            self.tables[self._table] = []
        elif tag == "tbody":
            self._in_body = True
        elif tag == "tr" and self._in_body:
            self.tables[self._table].append([])
        elif tag == "td" and self._in_body:
            self._cell = []

    def handle_endtag(self, tag):
        if tag == "tbody":
            self._in_body = False
        elif tag == "td" and self._cell is not None:
            self.tables[self._table][-1].append("".join(self._cell).strip())
            self._cell = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell.append(data)


def test_the_static_page_lists_every_ap_and_shows_names_as_text(lab_run):
    folder, results, expected, _ = lab_run
    html = Path(folder, "report.html").read_text(encoding="utf-8")
    page = _Page()
    page.feed(html)

    assert page.tags.count("script") == 1 and page.tags.count("style") == 1
    assert "default-src 'none'" in html
    assert not [link for link in page.links if ":" in link or link.startswith("/")]
    logs = {ap["log"] for ap in results["aps"] if ap["log"]}
    assert set(page.links) == logs | {f"Status_check_results_{os.path.basename(folder)}.log"}

    rows = page.tables["ap-table"]
    assert [row[1] for row in rows] == [ap["name"] for ap in results["aps"]]
    assert {row[1]: row[13] for row in rows} == expected
    assert HOSTILE not in html and "&lt;script&gt;alert(1)&lt;/script&gt;&amp;amp;&quot;" in html
    assert [(row[0], row[2], row[3]) for row in page.tables["problem-table"]] == [
        (ap["name"], "failed" if ap["status"] == "failed" else "not polled", ap["reason"])
        for ap in results["aps"]
        if ap["status"] != "ok"
    ]
    counts = Counter(expected.values())
    cards = re.findall(
        r'<h3><span class="swatch"></span>([^<]*) <span class="muted">\((\d+) AP', html
    )
    assert {group: int(count) for group, count in cards} == counts
    bars = re.findall(r'middle">([^<]*)</text><rect [^>]*/><text [^>]*>(\d+)</text>', html)
    assert {group: int(count) for group, count in bars} == {
        group: counts[group] for group in [*RECOVERY_ORDER, NOT_CHECKED, NO_ACTION_NEEDED]
    }


# --- the page in a real browser ---------------------------------------------------------------

BROWSERS = ("chromium", "chromium-browser", "google-chrome")


@pytest.fixture(scope="module")
def browser():
    """Headless Chromium driven through its driver; the tests skip where neither is installed."""
    binary = next(filter(None, map(shutil.which, BROWSERS)), None)
    driver_path = shutil.which("chromedriver")
    if binary is None or driver_path is None:
        pytest.skip("no Chromium with chromedriver installed")
    webdriver = pytest.importorskip("selenium.webdriver")
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = binary
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"):
        options.add_argument(argument)
    # The browser is not ours to check: a sanitizer runtime preloaded for the modules under test
    # is not handed on to it (Chromium aborts under a foreign ASan).
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    driver = webdriver.Chrome(service=Service(driver_path, env=env), options=options)
    driver.set_page_load_timeout(30)
    driver.set_script_timeout(10)
    yield driver
    driver.quit()


@pytest.fixture
def page(browser, lab_run):
    browser.get(Path(lab_run[0], "report.html").as_uri())
    return browser


def _rows(page):
    from selenium.webdriver.common.by import By

    return page.find_elements(By.CSS_SELECTOR, "#ap-table tbody tr")


def _column(page, index: int, shown_only: bool = True) -> list[str]:
    return [
        row.find_elements("css selector", "td")[index].text
        for row in _rows(page)
        if row.is_displayed() or not shown_only
    ]


def _click_heading(page, text: str) -> None:
    from selenium.webdriver.common.by import By

    for button in page.find_elements(By.CSS_SELECTOR, "#ap-table thead button"):
        if button.text.strip(" \u25b2\u25bc") == text:
            button.click()
            return
    raise AssertionError(f"no column {text!r}")


def test_every_ap_is_a_row_and_the_hostile_name_is_text(page, lab_run):
    from selenium.common.exceptions import NoAlertPresentException

    _, results, _, _ = lab_run
    assert _column(page, 1) == [ap["name"] for ap in results["aps"]]
    assert HOSTILE in _column(page, 1)
    with pytest.raises(NoAlertPresentException):
        page.switch_to.alert  # noqa: B018 (the property raises when no alert is open)
    assert page.execute_script("return document.scripts.length") == 1
    shown = page.find_element("id", "shown-count").text
    assert shown == f"{len(results['aps'])} of {len(results['aps'])} APs shown"


def test_sorting_by_a_column_orders_the_rows_both_ways(page, lab_run):
    _, results, _, _ = lab_run
    _click_heading(page, "part2 free MB")
    free = _column(page, 11)
    known = [float(v) for v in free if v != "–"]
    assert known == sorted(known) and len(known) >= 3
    assert free[len(known) :] == ["–"] * (len(free) - len(known))  # unknown values last

    _click_heading(page, "part2 free MB")
    free = _column(page, 11)
    assert [float(v) for v in free if v != "–"] == sorted(known, reverse=True)
    assert free[-1] == "–"

    _click_heading(page, "AP")
    assert _column(page, 1) == sorted((ap["name"] for ap in results["aps"]), key=str.casefold)
    _click_heading(page, "#")
    assert _column(page, 1) == [ap["name"] for ap in results["aps"]]


def test_filtering_by_a_group_shows_only_its_aps(page, lab_run):
    from selenium.webdriver.support.ui import Select

    _, results, expected, _ = lab_run
    choice = Select(page.find_element("id", "group-filter"))
    for group in (NOT_CHECKED, NO_ACTION_NEEDED, RECOVERY_ORDER[0]):
        choice.select_by_value(group)
        members = [name for name, g in expected.items() if g == group]
        assert members and sorted(_column(page, 1)) == sorted(members)
        shown = page.find_element("id", "shown-count").text
        assert shown == f"{len(members)} of {len(results['aps'])} APs shown"
    choice.select_by_value("")
    assert len(_column(page, 1)) == len(results["aps"])
