"""report.html: the page that `write_html_report` makes from a run's records, as its static HTML
and in headless Chromium (sort, filters, search, pages of rows, print, narrow windows); and
`airtrace analyze --json` of a real lab flash-check poll.
"""

from __future__ import annotations

import base64
import hashlib
import json
import os
import re
import shutil
from html import unescape
from html.parser import HTMLParser
from pathlib import Path

import pytest

from airtrace.cli.presentation.html_report import (
    CARD_NAMES,
    COLUMNS,
    PAGE_ROWS,
    write_html_report,
)
from airtrace.cli.services.ap_findings import FLASH_FIELDS
from airtrace.cli.services.command_lists import FLASH_CHECK_COMMANDS
from airtrace.cli.services.recovery import NO_ACTION_NEEDED, NOT_CHECKED, RECOVERY_ORDER, VERDICTS
from airtrace.lab import recovery_group
from airtrace.lab.process.config_ini import write_config_ini
from tests.airtrace_runner import airtrace
from tests.engine_loader import engine_module
from tests.oracles.safe_filename import safe_filename

HOSTILE = '<script>alert(1)</script>&amp;"'
SWAP, DEVSHELL, BACKUP, INTEGRITY, LOW_FLASH = RECOVERY_ORDER
LONG_NAME = "BLDG-12-FLOOR3-WING-NORTH-AP-00042-CORRIDOR"  # breakable at every hyphen
URGENCY = [known.recovery for known in VERDICTS]
UNKNOWN_FLASH = dict.fromkeys(FLASH_FIELDS)
COLUMNS_BY_FIELD = {column.field: index for index, column in enumerate(COLUMNS)}


def ap(name: str, group: str, position: int, **fields) -> dict[str, object]:
    """One AP row as the host hands it over: polled, safe unless `fields` say otherwise."""
    row: dict[str, object] = {
        "name": name,
        "address": f"10.0.{position // 250}.{position % 250 + 1}",
        "model": "C9130AXI-B",
        "site_tag": "HQ-1",
        "status": "ok",
        "reason": "",
        "detail": "",
        "started": "2026-12-15T10:00:01+01:00",
        "finished": "2026-12-15T10:00:09+01:00",
        "log": f"AP_{position}.log",
        "group": group,
        "signature": "(ap1g6a)",
        "primary_image": "17.12.4.213",
        "primary_buggy": False,
        "backup_image": "17.12.4.213",
        "backup_buggy": False,
        "boot_partition": "part2",
        "integrity_failed": False,
        "part2_free_mb": 95.5,
        "low_memory": False,
    }
    row.update(fields)
    return row


ROWS = [
    ap("AP-ALPHA", NO_ACTION_NEEDED, 0),
    ap(HOSTILE, BACKUP, 1, backup_buggy=True, site_tag="HQ-2", low_memory=True, part2_free_mb=61.0),
    ap(
        "AP-CLOSED",
        NOT_CHECKED,
        2,
        **UNKNOWN_FLASH,
        status="failed",
        reason="port closed",
        detail="Fail: [Errno 111] Connection refused",
        log="not_checked/AP closed #2.log",
    ),
    ap(
        "AP-SPARE",
        NOT_CHECKED,
        3,
        **UNKNOWN_FLASH,
        status="not_polled",
        reason="interrupted",
        log="",
    ),
    ap(
        "AP-MUTE", NOT_CHECKED, 4, reason="no output of show image integrity", integrity_failed=None
    ),
    ap(
        "ap-bravo",
        SWAP,
        5,
        model="C9120AXI-E",
        signature="(ap1g6)",
        primary_buggy=True,
        boot_partition="part1",
        part2_free_mb=50.25,
        low_memory=True,
    ),
    ap(LONG_NAME, DEVSHELL, 6, model="C9136I-B", signature="(ap1g8)", part2_free_mb=12.5),
    ap("AP-DELTA", INTEGRITY, 7, integrity_failed=True, part2_free_mb=5.0, site_tag=""),
    ap("AP-ECHO", NO_ACTION_NEEDED, 8, model="C9120AXI-E", signature="(ap1g6)"),
]
COMPLETED = {
    "controller": "10.0.0.2",
    "command": "flash-check",
    "started": "2026-12-15T10:00:00+01:00",
    "finished": "2026-12-15T10:41:27+01:00",
    "selection": "all 9 APs",
    "stopped": "",
    "commands": list(FLASH_CHECK_COMMANDS),
    "group_lists": {BACKUP: "ap lists/backup.txt", NOT_CHECKED: "ap lists/not_checked.txt"},
    "report": "",
}


def hostile(field: str) -> str:
    """Text that becomes an element, or ends the attribute it stands in, unless it is escaped."""
    return f'"\'><i class="inj">{field}</i>&amp;'


# Every field of a row that a device or the engine wrote, and every fact of the run that came
# from the controller or the engine, each with a text of its own.
DEVICE_FIELDS = (
    "address",
    "model",
    "signature",
    "site_tag",
    "reason",
    "detail",
    "primary_image",
    "backup_image",
    "boot_partition",
)
HOSTILE_AP = ap(
    "AP-HOSTILE", NOT_CHECKED, 1, status="failed", **{f: hostile(f) for f in DEVICE_FIELDS}
)
HOSTILE_RUN = {
    **{fact: hostile(fact) for fact in ("controller", "command", "selection", "stopped")},
    "commands": [hostile("commands")],
}
# The hostile AP's cells, column by column, as a reader sees them.
HOSTILE_CELLS = [
    "2",
    "AP-HOSTILE",
    NOT_CHECKED,
    f"failed – {hostile('reason')}",
    f"{hostile('model')} {hostile('signature')}",
    hostile("site_tag"),
    hostile("address"),
    hostile("primary_image"),
    "no",
    hostile("backup_image"),
    "no",
    hostile("boot_partition"),
    "good",
    "95.50",
    "no",
]


def write_page(folder: Path, rows=ROWS, text_report: str = "", **run) -> str:
    folder.mkdir(parents=True, exist_ok=True)
    facts = {**COMPLETED, "folder": str(folder), **run}
    return write_html_report(str(folder), facts, rows, text_report)


def large_run(count: int) -> list[dict[str, object]]:
    """`count` APs; every fifth needs the image download, every 97th was not checked."""
    rows = []
    for position in range(count):
        group = BACKUP if position % 5 == 1 else NO_ACTION_NEEDED
        if position % 97 == 3:
            group = NOT_CHECKED
        rows.append(ap(f"AP-{position:04d}", group, position, site_tag=f"SITE-{position % 3}"))
    return rows


class _Page(HTMLParser):
    """What a reader without a browser finds in the page: the rows of the AP table as cell texts
    with the row's classes, every tag and link, and the texts of the style and script blocks."""

    def __init__(self, html: str) -> None:
        super().__init__(convert_charrefs=True)
        self.tags: list[str] = []
        self.links: list[str] = []
        self.policy = ""
        self.rows: list[tuple[str, list[str]]] = []
        self.titles: list[list[str | None]] = []  # each row's cells' title attributes
        self.blocks: dict[str, list[str]] = {"style": [], "script": []}
        self._cell: list[str] | None = None
        self._block: list[str] | None = None
        self._in_body = False
        self.feed(html)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.tags.append(tag)
        self.links += [attrs[a] for a in ("href", "src") if attrs.get(a)]
        if tag == "meta" and attrs.get("http-equiv") == "Content-Security-Policy":
            self.policy = attrs["content"]
        elif tag in self.blocks:
            self._block = []
        elif tag == "tbody":
            self._in_body = True
        elif tag == "tr" and self._in_body:
            self.rows.append((attrs.get("class") or "", []))
            self.titles.append([])
        elif tag == "td" and self._in_body:
            self._cell = []
            self.titles[-1].append(attrs.get("title"))

    def handle_endtag(self, tag):
        if tag in self.blocks and self._block is not None:
            self.blocks[tag].append("".join(self._block))
            self._block = None
        elif tag == "tbody":
            self._in_body = False
        elif tag == "td" and self._cell is not None:
            self.rows[-1][1].append("".join(self._cell).strip())
            self._cell = None

    def handle_data(self, data):
        for part in (self._cell, self._block):
            if part is not None:
                part.append(data)


def _text(html: str) -> str:
    """The page's visible words, tags removed and blanks folded."""
    return " ".join(unescape(re.sub(r"<[^>]+>", " ", html)).split())


def test_the_page_lists_every_ap_as_text_and_allows_only_its_own_style_and_script(tmp_path):
    path = write_page(tmp_path / "RUN3", text_report=str(tmp_path / "RUN3" / "Status_RUN3.log"))
    assert path == str(tmp_path / "RUN3" / "report.html")
    assert sorted(os.listdir(tmp_path / "RUN3")) == ["report.html"]  # no temporary file left
    html = Path(path).read_text(encoding="utf-8")
    page = _Page(html)

    # Every AP a row in selection order, its verdict as given; device text never becomes markup.
    assert [cells[1] for _, cells in page.rows] == [row["name"] for row in ROWS]
    assert [cells[2] for _, cells in page.rows] == [row["group"] for row in ROWS]
    assert HOSTILE not in html and "&lt;script&gt;alert(1)&lt;/script&gt;&amp;amp;&#34;" in html
    assert page.tags.count("script") == 1
    # The policy names the hash of each inline block, so the browser runs exactly those.
    policy = page.policy
    assert policy.startswith("default-src 'none'; ")
    for text in page.blocks["style"] + page.blocks["script"]:
        digest = base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()
        assert f"'sha256-{digest}'" in policy
    assert len(page.blocks["style"]) == 2  # the page's and the one for browsers without script

    # Links stay in the run folder: logs as given with each path segment quoted, no log no link.
    assert not [link for link in page.links if ":" in link or link.startswith("/")]
    assert set(page.links) == {
        "AP_0.log",
        "AP_1.log",
        "not_checked/AP%20closed%20%232.log",
        *(f"AP_{n}.log" for n in range(4, 9)),
        "ap%20lists/backup.txt",
        "ap%20lists/not_checked.txt",
        "Status_RUN3.log",
        "results.csv",
    }


def test_device_and_engine_text_is_shown_as_text_in_every_field(tmp_path):
    html = Path(write_page(tmp_path, rows=[ROWS[0], HOSTILE_AP], **HOSTILE_RUN)).read_text("utf-8")
    fields = [*DEVICE_FIELDS, *HOSTILE_RUN]
    assert [field for field in fields if hostile(field) in html] == []
    page = _Page(html)
    assert page.rows[1][1] == HOSTILE_CELLS
    assert page.titles[1][COLUMNS_BY_FIELD["status"]] == hostile("detail")
    words = _text(html)
    for said in (
        f"controller {hostile('controller')} command {hostile('command')} "
        f"selection {hostile('selection')}",
        f"This run stopped early: {hostile('stopped')}.",
        f"Why: {hostile('reason')} (1).",
        f"AP commands {hostile('commands')}",
        f"Site tag all {hostile('site_tag')} (1) HQ-1 (1)",
    ):
        assert said in words


def test_the_summary_says_how_many_aps_need_action_and_what_to_do(tmp_path):
    folder = tmp_path / "my runs" / "RUN3"
    html = Path(write_page(folder)).read_text(encoding="utf-8")
    words = _text(html)
    assert "4 of 9 APs need action" in words
    assert "3 not checked:" in words and "2 need no action." in words
    assert "Tue 15 Dec 2026, 10:00:00 to 10:41:27 (UTC+01:00); the run took 41 min 27 s." in words
    assert 'role="alert"' not in html  # the run completed

    # One card per verdict that has APs, the most urgent first, with its count; the chart has a
    # bar for every verdict; each filter's choices say how many APs they show.
    cards = re.findall(r'<h3><span class="swatch"></span>([^<]*) <span class="count">(\d+)', html)
    assert cards == [
        (INTEGRITY, "1"),
        (DEVSHELL, "1"),
        (SWAP, "1"),
        (BACKUP, "1"),
        (NOT_CHECKED, "3"),
        (NO_ACTION_NEEDED, "2"),
    ]
    bars = re.findall(r"<text[^>]*>([^<]*)</text><rect[^>]*/><text[^>]*>(\d+)</text>", html)
    assert bars == [*cards[:4], (LOW_FLASH, "0"), *cards[4:]]
    for said in (
        f"Verdict all {INTEGRITY} (1) {DEVSHELL} (1) {SWAP} (1) {BACKUP} (1) {NOT_CHECKED} (3) "
        f"{NO_ACTION_NEEDED} (2)",
        "Site tag all (none) (1) HQ-1 (7) HQ-2 (1)",
        "Model all C9120AXI-E (2) C9130AXI-B (6) C9136I-B (1)",
    ):
        assert said in words
    # Each AP's poll as it went, the engine's own words behind it.
    page = _Page(html)
    status = COLUMNS_BY_FIELD["status"]
    assert [cells[status] for _, cells in page.rows] == [
        "ok",
        "ok",
        "failed – port closed",
        "not polled – interrupted",
        "ok – no output of show image integrity",
        *["ok"] * 4,
    ]
    assert [titles[status] for titles in page.titles] == [
        None,
        None,
        "Fail: [Errno 111] Connection refused",
        *[None] * 6,
    ]
    # The next step of a group runs on the group's AP list; an unchecked AP is polled again.
    assert f"airtrace image-download --from-list '{folder}/ap lists/backup.txt'" in words
    assert f"airtrace flash-check --retry '{folder}'" in words
    assert "Why: port closed (1); interrupted (1); no output of show image integrity (1)." in words
    assert "Decided by: part2 free MB (marked in the table)." in words
    # The columns that decided are marked in the AP's row: the free space of the devshell AP.
    devshell_row = re.search(r"<tr[^>]*>(?:(?!</tr>).)*" + LONG_NAME + ".*?</tr>", html)[0]
    assert re.findall(r'<td class="([^"]*\bev\b[^"]*)"[^>]*>([^<]*)<', devshell_row) == [
        ("num ev", "12.50")
    ]


@pytest.mark.parametrize(
    ("run", "said"),
    [
        ({"stopped": "interrupted"}, "This run was interrupted (Ctrl-C) before it had polled"),
        (
            {"stopped": "controller 10.0.0.2: authentication failed"},
            "This run stopped early: controller 10.0.0.2: authentication failed",
        ),
        (
            {"finished": ""},
            "Tue 15 Dec 2026, 10:00:00 (UTC+01:00), not finished.",
        ),
        (
            {"started": "2026-12-15T23:59:00+01:00", "finished": "2026-12-16T01:02:03+01:00"},
            "to Wed 16 Dec 2026, 01:02:03 (UTC+01:00); the run took 1 h 3 min.",
        ),
    ],
)
def test_the_header_tells_how_the_run_went(tmp_path, run, said):
    html = Path(write_page(tmp_path, **run)).read_text(encoding="utf-8")
    assert said in _text(html)
    if run.get("stopped"):
        assert "1 AP was not polled and is counted as not checked." in _text(html)


def test_a_large_run_lists_the_first_names_of_a_group_and_pages_its_table(tmp_path):
    rows = large_run(PAGE_ROWS + 250)
    html = Path(write_page(tmp_path, rows=rows)).read_text(encoding="utf-8")
    page = _Page(html)
    assert len(page.rows) == len(rows)
    paged = ["pg" in classes.split() for classes, _ in page.rows]
    assert paged == [False] * PAGE_ROWS + [True] * (len(rows) - PAGE_ROWS)
    backups = [row["name"] for row in rows if row["group"] == BACKUP]
    card = unescape(re.sub(r"<[^>]+>", "", re.search(r'<p class="members">(.*?)</p>', html)[1]))
    assert (
        _text(card) == ", ".join(backups[:CARD_NAMES]) + f", and {len(backups) - CARD_NAMES} more"
    )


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


@pytest.fixture(scope="module")
def pages(tmp_path_factory):
    """The page of the small run, of a run with hostile text in every field that a device or the
    engine wrote, and of a run larger than one page of rows."""
    base = tmp_path_factory.mktemp("pages")
    return {
        "small": write_page(base / "RUN3", text_report=""),
        "hostile": write_page(base / "RUN5", rows=[ROWS[0], HOSTILE_AP], **HOSTILE_RUN),
        "large": write_page(base / "RUN4", rows=large_run(PAGE_ROWS + 250)),
    }


def _open(browser, page: str, width: int = 1400):
    browser.set_window_size(width, 1000)
    browser.get(Path(page).as_uri())
    return browser


def _column(page, index: int) -> list[str]:
    """The texts of a column in the rows shown, top to bottom."""
    return page.execute_script(
        """
        var column = arguments[0];
        return Array.prototype.filter
          .call(document.querySelectorAll("#ap-table tbody tr"), function (row) {
            return row.offsetParent !== null;
          })
          .map(function (row) { return row.cells[column].textContent.trim(); });
        """,
        index,
    )


def _click_heading(page, text: str) -> None:
    from selenium.webdriver.common.by import By

    for button in page.find_elements(By.CSS_SELECTOR, "#ap-table thead button"):
        if button.text.strip(" \u25b2\u25bc") == text:
            button.click()
            return
    raise AssertionError(f"no column {text!r}")


def _shown_count(page) -> str:
    return page.find_element("id", "shown-count").text


def test_every_ap_is_a_row_and_the_hostile_name_is_text(browser, pages):
    page = _open(browser, pages["small"])
    assert _column(page, 1) == [row["name"] for row in ROWS]  # the hostile name among them
    assert page.execute_script("return document.scripts.length") == 1
    assert _shown_count(page) == f"All {len(ROWS)} APs shown"  # the script ran
    heading = page.find_element("css selector", "#ap-table thead th")
    assert heading.value_of_css_property("position") == "sticky"  # the style sheet applies


def test_hostile_text_is_text_and_attribute_values_in_the_browser(browser, pages):
    # The page's policy would stop an injected script from running, so what is checked is what
    # the document holds: no element the text could have made, each text where it was put.
    page = _open(browser, pages["hostile"])
    held = page.execute_script(
        """
        function texts(selector) {
          return Array.prototype.map.call(document.querySelectorAll(selector), function (node) {
            return node.textContent.trim();
          });
        }
        var row = document.querySelectorAll("#ap-table tbody tr")[1];
        return {
          injected: document.querySelectorAll(".inj").length,
          cells: Array.prototype.map.call(row.cells, function (cell) {
            return cell.textContent.trim();
          }),
          titles: Array.prototype.map.call(row.cells, function (cell) {
            return cell.getAttribute("title");
          }),
          facts: texts("dl.run dd").slice(1, 4),
          commands: texts("ol.commands li"),
          banner: texts(".banner"),
          reasons: texts(".reasons"),
          sites: texts("#filter-site option"),
          models: texts("#filter-model option"),
        };
        """
    )
    assert held["injected"] == 0
    assert held["cells"] == HOSTILE_CELLS
    status = COLUMNS_BY_FIELD["status"]
    assert held["titles"] == [hostile("detail") if n == status else None for n in range(15)]
    assert held["facts"] == [hostile(fact) for fact in ("controller", "command", "selection")]
    assert held["commands"] == [hostile("commands")]
    assert held["banner"][0].startswith(f"This run stopped early: {hostile('stopped')}.")
    assert held["reasons"] == [f"Why: {hostile('reason')} (1)."]
    assert held["sites"] == ["all", f"{hostile('site_tag')} (1)", "HQ-1 (1)"]
    assert held["models"] == ["all", f"{hostile('model')} (1)", "C9130AXI-B (1)"]


def test_sorting_by_a_column_orders_the_rows_both_ways(browser, pages):
    page = _open(browser, pages["small"])
    free_column = 13
    _click_heading(page, "part2 free MB")
    free = _column(page, free_column)
    known = [float(v) for v in free if v != "–"]
    assert known == sorted(known) and len(known) == 7
    assert free[len(known) :] == ["–"] * 2  # unknown values last

    _click_heading(page, "part2 free MB")
    free = _column(page, free_column)
    assert [float(v) for v in free if v != "–"] == sorted(known, reverse=True)
    assert free[-2:] == ["–"] * 2

    _click_heading(page, "AP")
    assert _column(page, 1) == sorted((row["name"] for row in ROWS), key=str.casefold)
    _click_heading(page, "verdict")  # the most urgent first
    assert _column(page, 2) == sorted((row["group"] for row in ROWS), key=URGENCY.index)
    _click_heading(page, "verdict")
    assert _column(page, 2) == sorted(
        (row["group"] for row in ROWS), key=URGENCY.index, reverse=True
    )
    _click_heading(page, "#")
    assert _column(page, 1) == [row["name"] for row in ROWS]


@pytest.mark.parametrize(
    ("choices", "search", "names"),
    [
        ({"filter-group": NOT_CHECKED}, "", ["AP-CLOSED", "AP-SPARE", "AP-MUTE"]),
        ({"filter-site": "HQ-2"}, "", [HOSTILE]),
        ({"filter-site": ""}, "", ["AP-DELTA"]),  # the APs without a site tag
        ({"filter-model": "C9120AXI-E"}, "", ["ap-bravo", "AP-ECHO"]),
        ({"filter-model": "C9120AXI-E", "filter-group": SWAP}, "", ["ap-bravo"]),
        ({}, "PORT clo", ["AP-CLOSED"]),  # the reason, whatever the case
        ({}, "10.0.0.3", ["AP-CLOSED"]),
        ({"filter-group": NO_ACTION_NEEDED}, "bravo", []),
    ],
)
def test_filters_and_search_show_only_the_matching_aps(browser, pages, choices, search, names):
    from selenium.webdriver.support.ui import Select

    page = _open(browser, pages["small"])
    for select, value in choices.items():
        chooser = Select(page.find_element("id", select))
        option = next(o for o in chooser.options if o.text.startswith(f"{value or '(none)'} ("))
        chooser.select_by_value(option.get_attribute("value"))
    page.find_element("id", "search").send_keys(search)
    assert _column(page, 1) == names
    assert _shown_count(page) == f"{len(names)} of {len(ROWS)} APs shown"


def test_a_large_run_shows_a_page_of_rows_and_the_rest_through_filters(browser, pages):
    from selenium.webdriver.common.by import By

    rows = large_run(PAGE_ROWS + 250)
    page = _open(browser, pages["large"])
    assert _column(page, 1) == [row["name"] for row in rows[:PAGE_ROWS]]
    assert _shown_count(page) == f"All {len(rows)} APs, the first {PAGE_ROWS} shown"

    page.find_element("id", "search").send_keys(rows[-1]["name"])
    assert _column(page, 1) == [rows[-1]["name"]]
    page.find_element("id", "search").clear()
    page.find_element("id", "search").send_keys("AP-")  # the input event restarts the pages
    page.find_element("id", "show-all").click()
    assert _column(page, 1) == [row["name"] for row in rows]
    page.find_element("id", "search").send_keys("0")  # AP-0000 to AP-0449 all match
    page.find_element("id", "show-more").click()
    assert len(_column(page, 1)) == 2 * PAGE_ROWS
    page.find_element("id", "show-more").click()
    assert _column(page, 1) == [row["name"] for row in rows]
    assert not page.find_element("id", "show-more").is_displayed()

    # A group's card leads to all its APs in the table.
    card = page.find_element(By.CSS_SELECTOR, "button[data-filter]")
    assert card.text == f"Show all {sum(r['group'] == BACKUP for r in rows)} in the table"
    card.click()
    assert _column(page, 1) == [row["name"] for row in rows if row["group"] == BACKUP]
    assert page.find_element("id", "search").get_attribute("value") == ""


def test_printing_shows_the_summary_and_every_ap_that_needs_action(browser, pages):
    rows = large_run(PAGE_ROWS + 250)
    page = _open(browser, pages["large"])
    _click_heading(page, "AP")
    _click_heading(page, "AP")  # printed in the order chosen, from the last AP to the first
    page.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
    try:
        # The page learns of the print media in its next frame (a real printout tells it first).
        page.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "requestAnimationFrame(function () { setTimeout(done, 0); });"
        )
        shown = _column(page, 1)
        headings = page.execute_script(
            "return Array.prototype.map.call(document.querySelectorAll('#ap-table th'),"
            " function (th) { return th.innerText.trim(); });"
        )
        controls = page.find_element("css selector", ".controls").is_displayed()
        summary = page.find_element("id", "summary").is_displayed()
    finally:
        page.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
    need = [row["name"] for row in rows if row["group"] != NO_ACTION_NEEDED]
    assert shown == sorted(need, reverse=True)  # beyond the screen's first page too
    assert headings[:3] == ["#", "AP", "verdict"]  # plain text: printed on every page
    assert summary and not controls


def test_names_and_models_stay_whole_in_a_narrow_window(browser, pages):
    page = _open(browser, pages["small"], width=800)
    broken = page.execute_script(
        """
        function lines(node) {
          var range = document.createRange();
          range.selectNodeContents(node);
          return range.getClientRects().length;
        }
        var broken = [];
        document.querySelectorAll("#ap-table tbody tr").forEach(function (row) {
          [row.cells[1], row.cells[4]].forEach(function (cell) {
            var text = cell.querySelector("a") || cell;
            if (lines(text.firstChild) !== 1) { broken.push(cell.textContent); }
          });
        });
        return broken;
        """
    )
    assert broken == []
    # The table scrolls inside its frame; the page itself never gets wider than the window.
    assert page.execute_script(
        "return document.documentElement.scrollWidth <= document.documentElement.clientWidth"
    )


# --- `airtrace analyze --json` of a lab poll --------------------------------------------------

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
    done = airtrace(base, "analyze", folder, "--json", timeout=120)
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
