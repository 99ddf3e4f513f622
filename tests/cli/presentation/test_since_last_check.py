"""report.html of a flash check against its controller's earlier checks: the sentence of what
changed and the trend chart, their texts escaped; the first check says it is the first."""

from __future__ import annotations

import re
from html import unescape

from airtrace.cli.presentation.html_report import render
from airtrace.cli.services.campaign import CHANGES, CheckCounts, SinceLastCheck

SWAP = "Recover with image partition swap"
OK = "no action needed"
UNCHECKED = "not checked"
ROWS = [
    {"name": "A", "address": "10.0.0.1", "status": "ok", "group": SWAP, "log": "A.log"},
    {"name": "B", "address": "10.0.0.2", "status": "failed", "group": UNCHECKED, "log": ""},
]
RUN = {"folder": "data/2026/12/16/RUN1", "controller": "10.0.0.5", "started": "", "finished": ""}


def check(name, started, **verdicts):
    return CheckCounts(name, f"data/{name}", started, verdicts)


def words(html):
    return " ".join(unescape(re.sub(r"<[^>]+>", " ", html)).split())


def test_the_page_says_what_changed_and_draws_the_counts_of_each_check():
    hostile = "/srv/runs/<b>x&y"  # a run analysed outside data/ is named by its path
    earlier = check(hostile, "2026-12-02T10:00:00+01:00", **{SWAP: 3, OK: 5})
    previous = check("2026/12/09/RUN2", "2026-12-09T10:00:00+01:00", **{SWAP: 2, OK: 6})
    current = check("2026/12/16/RUN1", "2026-12-16T10:00:00+01:00", **{SWAP: 1, UNCHECKED: 1})
    changes = dict.fromkeys(CHANGES, 0) | {"recovered": 1, "newly not checked": 1, "gone": 6}
    since = SinceLastCheck(current, previous, changes, [earlier, previous, current])

    html = render("RUN1", RUN, ROWS, "", since)
    assert (
        "Since the last check 2 susceptible at the last check (2026/12/09/RUN2), 1 now: "
        "1 recovered, 1 newly not checked, 6 gone. Not checked: 0 then, 1 now."
    ) in words(html)
    [chart] = re.findall(r'<svg class="chart trend".*?</svg>', html, re.S)
    assert "<b>" not in chart and "&lt;b&gt;x&amp;y" in chart
    totals = re.findall(r'text-anchor="middle">(\d+)</text>', chart)
    assert totals == ["8", "8", "2"]  # a column per check, the oldest first
    assert f"2026-12-16 RUN1: 1 {UNCHECKED}" in unescape(chart)


def test_the_first_check_says_so_and_draws_no_trend():
    current = check("2026/12/16/RUN1", "2026-12-16T10:00:00+01:00", **{SWAP: 1})
    first = SinceLastCheck(current, None, dict.fromkeys(CHANGES, 0), [current])
    html = render("RUN1", RUN, ROWS, "", first)
    assert "First check of this controller in the history." in words(html)
    assert "chart trend" not in html
    assert "Since the last check" not in render("RUN1", RUN, ROWS, "", None)
