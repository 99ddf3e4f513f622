"""airtrace.cli.presentation.html_report: report.html, the flash check's report for people to read.

One self-contained page in the run folder, made in one pass from what the host hands over (the
run's facts and one row per AP with its verdict): how many APs need action, the run's times and
whether it ended early, one card per verdict saying what it means, which columns decided it and
the airtrace command of the next step, and the table of every AP (search, filters, sort; each AP
linking to its log). Markup, style and script live beside this module in report_page/; the page's
content security policy allows nothing but its own inline style and script, so it opens the same
from a file share or a mail attachment. jinja2 escapes every text that came from a device or a
log: the page shows it, never interprets it.

At thousands of APs the table shows a page of rows and the rest on demand: the browser then lays
out a few hundred rows instead of all of them, and sorting or filtering touches only those.
"""

from __future__ import annotations

import base64
import functools
import hashlib
import os
from collections import Counter
from collections.abc import Mapping, Sequence
from dataclasses import dataclass
from datetime import datetime
from importlib import resources
from typing import Any
from urllib.parse import quote

import jinja2
from markupsafe import Markup

from ..services.campaign import CHANGES, SinceLastCheck
from ..services.installation import package_version
from ..services.records import write_text
from ..services.recovery import (
    NO_ACTION_NEEDED,
    NOT_CHECKED,
    RECOVERY_GROUPS,
    RECOVERY_ORDER,
    VERDICTS,
    RecoveryGroup,
)
from .flash_summary import CHECK_AGAIN, shell_word
from .svg_chart import Bar, Series, Stack, bar_chart, trend_chart

REPORT_FILE = "report.html"
RESULTS_CSV = "results.csv"
PAGE_ROWS = 200  # table rows shown at first and added per "show more"
CARD_NAMES = 8  # AP names a verdict's card lists; the table filter shows the rest

STATUS_TEXT = {"ok": "ok", "failed": "failed", "not_polled": "not polled", "unknown": "unknown"}
# What a verdict's evidence field is called on the page.
FIELD_NAMES = {
    "signature": "model signature",
    "primary_buggy": "primary image buggy",
    "backup_buggy": "backup image buggy",
    "boot_partition": "boot partition",
    "integrity_failed": "integrity",
    "part2_free_mb": "part2 free MB",
    "low_memory": "low memory",
    "status": "poll",
    "reason": "reason",
}
# Fields shown inside another field's column.
SHOWN_IN = {"signature": "model", "reason": "status"}
FLAGS = {"primary_buggy", "backup_buggy", "low_memory", "integrity_failed"}
NEEDS_ACTION = frozenset(RECOVERY_ORDER)
RANK = {known.recovery: rank for rank, known in enumerate(VERDICTS)}


@dataclass(frozen=True)
class Column:
    heading: str
    field: str
    numeric: bool = False  # sorted as numbers (the verdict by urgency)
    nowrap: bool = False  # never broken inside: names, models, addresses, versions


COLUMNS = (
    Column("#", "position", numeric=True),
    Column("AP", "name", nowrap=True),
    Column("verdict", "group", numeric=True),
    Column("poll", "status"),
    Column("model", "model"),  # its signature may go below it; each stays whole
    Column("site tag", "site_tag", nowrap=True),
    Column("address", "address", nowrap=True),
    Column("primary image", "primary_image", nowrap=True),
    Column("buggy", "primary_buggy"),
    Column("backup image", "backup_image", nowrap=True),
    Column("buggy", "backup_buggy"),
    Column("boot partition", "boot_partition", nowrap=True),
    Column("integrity", "integrity_failed"),
    Column("part2 free MB", "part2_free_mb", numeric=True),
    Column("low memory", "low_memory"),
)
COLUMN_INDEX = {column.field: index for index, column in enumerate(COLUMNS)}


@dataclass(frozen=True)
class Cell:
    text: str
    css: str = ""
    key: str | None = None  # what sorting and filtering use when it is not the text
    href: str = ""
    note: str = ""  # a smaller second text (the model signature)
    title: str = ""  # the full text behind a short one


@dataclass(frozen=True)
class Row:
    group: str  # the verdict, also as an attribute of the row for programs that read the page
    css: str
    cells: list[Cell]


@dataclass(frozen=True)
class Card:
    rank: int
    verdict: str
    count: int
    known: RecoveryGroup | None
    decided_by: list[str]
    reasons: list[tuple[str, int]]
    command: str
    check_again: str  # the flash check of the group's APs after their recovery, or ""
    ap_list: tuple[str, str]  # (file name, link) of the group's AP list file, or ("", "")
    names: list[str]


def write_html_report(
    folder: str,
    run: Mapping[str, object],
    rows: Sequence[Mapping[str, object]],
    text_report: str,
    since: SinceLastCheck | None = None,
) -> str:
    """Write report.html into `folder` and return its path.

    `run` holds the run's facts (folder, controller, command, started, finished, selection,
    stopped, commands, group_lists, report), `rows` one record per AP in selection order with its
    poll outcome, flash state and verdict (`group`), `text_report` the path of the analysis's text
    report or "", `since` the run against its controller's earlier checks (None leaves that part
    out)."""
    path = os.path.join(folder, REPORT_FILE)
    write_text(path, render(folder, run, rows, text_report, since))
    return path


def render(
    folder: str,
    run: Mapping[str, object],
    rows: Sequence[Mapping[str, object]],
    text_report: str,
    since: SinceLastCheck | None = None,
) -> str:
    style, quiet_style, script = (
        page_asset(n) for n in ("report.css", "noscript.css", "report.js")
    )
    run_folder = str(run.get("folder") or folder)
    counts = Counter(str(row.get("group") or "") for row in rows)
    verdicts = [known.recovery for known in VERDICTS]
    verdicts += sorted(set(counts) - set(verdicts))
    report = text_report or str(run.get("report") or "")
    page = {
        "title": f"Flash check {os.path.basename(os.path.normpath(run_folder))}",
        "run_folder": run_folder,
        "need_action": sum(counts[group] for group in NEEDS_ACTION),
        "not_checked": counts[NOT_CHECKED],
        "no_action": counts[NO_ACTION_NEEDED],
        "total": len(rows),
        "times": _run_times(str(run.get("started") or ""), str(run.get("finished") or "")),
        "stopped": str(run.get("stopped") or ""),
        "not_polled": sum(1 for row in rows if row.get("status") == "not_polled"),
        "facts": [
            ("controller", _text(run.get("controller"))),
            ("command", _text(run.get("command"))),
            ("selection", _text(run.get("selection"))),
        ],
        "commands": [_text(command) for command in run.get("commands") or ()],  # type: ignore[attr-defined]
        "text_report": (os.path.basename(report), _href(os.path.basename(report)))
        if report
        else None,
        "results_csv": _href(RESULTS_CSV)
        if any(row.get("status") != "unknown" for row in rows)
        else "",
        "chart": Markup(
            bar_chart(
                [Bar(group, counts[group], verdict_class(group)) for group in verdicts],
                "APs per verdict",
            )
        ),
        "since": _since_text(since) if since is not None else "",
        "trend": _trend(since, verdicts) if since is not None and since.previous else "",
        "cards": _cards(run, run_folder, rows, counts, verdicts),
        "columns": COLUMNS,
        "rows": [_row(position, row) for position, row in enumerate(rows, 1)],
        "page_rows": PAGE_ROWS,
        "group_column": COLUMN_INDEX["group"],
        "site_column": COLUMN_INDEX["site_tag"],
        "model_column": COLUMN_INDEX["model"],
        "group_options": [
            (_rank(group), group, counts[group]) for group in verdicts if counts[group]
        ],
        "site_options": _options(rows, "site_tag"),
        "model_options": _options(rows, "model"),
        "version": package_version(),
        "written": datetime.now().astimezone().strftime("%Y-%m-%d %H:%M:%S"),
        "policy": (
            f"default-src 'none'; style-src '{style_digest(style)}' '{style_digest(quiet_style)}'; "
            f"script-src '{style_digest(script)}'; base-uri 'none'; form-action 'none'"
        ),
        "style": Markup(style),
        "quiet_style": Markup(quiet_style),
        "script": Markup(script),
    }
    return page_environment().get_template("report.html.j2").render(page)


@functools.cache
def page_environment() -> jinja2.Environment:
    return jinja2.Environment(
        loader=jinja2.PackageLoader(__package__, "report_page"),
        autoescape=True,
        undefined=jinja2.StrictUndefined,
        trim_blocks=True,
        lstrip_blocks=True,
    )


def page_asset(name: str) -> str:
    return (resources.files(__package__) / "report_page" / name).read_text(encoding="utf-8")


def style_digest(text: str) -> str:
    return "sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode()


def _text(value: object) -> str:
    return "" if value is None else str(value)


def _href(path: str) -> str:
    """A link to a file of the run folder, relative so that the page and its folder can move
    together; every path segment is quoted, so no name can make it another kind of link."""
    return "/".join(quote(segment, safe="") for segment in path.replace(os.sep, "/").split("/"))


def _rank(group: str) -> int:
    return RANK.get(group, len(VERDICTS))


def verdict_class(group: str) -> str:
    return f"v{_rank(group)}"


def _run_times(started: str, finished: str) -> dict[str, str]:
    """The run's start and end in the local time it recorded, and how long it took."""
    start, end = _moment(started), _moment(finished)
    if start is None:
        return {"span": started, "duration": ""}
    zone = start.strftime("%z")
    zone = f"UTC{zone[:3]}:{zone[3:]}" if zone else "local time"
    span = f"{start:%a %d %b %Y, %H:%M:%S}"
    if end is None:
        return {"span": f"{span} ({zone}), not finished", "duration": ""}
    span += (
        f" to {end:%H:%M:%S}" if end.date() == start.date() else f" to {end:%a %d %b %Y, %H:%M:%S}"
    )
    try:
        seconds = round((end - start).total_seconds())
    except TypeError:  # one time with an offset, the other without
        seconds = -1
    return {"span": f"{span} ({zone})", "duration": _duration(seconds) if seconds >= 0 else ""}


def _moment(text: str) -> datetime | None:
    try:
        return datetime.fromisoformat(text.replace("Z", "+00:00")) if text else None
    except ValueError:
        return None


def _duration(seconds: int) -> str:
    hours, rest = divmod(seconds, 3600)
    minutes, seconds = divmod(rest, 60)
    if hours:
        return f"{hours} h {minutes} min"
    return f"{minutes} min {seconds} s" if minutes else f"{seconds} s"


def _options(rows: Sequence[Mapping[str, object]], field: str) -> list[tuple[str, str, int]]:
    """(value, label, number of APs) of every value of `field`, in alphabetical order."""
    counts = Counter(_text(row.get(field)) for row in rows)
    return [
        (value, value or "(none)", counts[value])
        for value in sorted(counts, key=lambda v: (v.casefold(), v))
    ]


def _cards(
    run: Mapping[str, Any],
    run_folder: str,
    rows: Sequence[Mapping[str, Any]],
    counts: Counter[str],
    verdicts: list[str],
) -> list[Card]:
    lists = run.get("group_lists") or {}
    cards = []
    for group in verdicts:
        if not counts[group]:
            continue
        known = next((v for v in VERDICTS if v.recovery == group), None)
        members = [row for row in rows if row.get("group") == group]
        ap_list = str(lists.get(group) or "")
        command = check_again = ""
        if known in RECOVERY_GROUPS and ap_list:
            check_again = CHECK_AGAIN.format(list=shell_word(os.path.join(run_folder, ap_list)))
        if known and known.next_step:
            if "{list}" not in known.next_step or ap_list:
                command = known.next_step.format(
                    list=shell_word(os.path.join(run_folder, ap_list)),
                    folder=shell_word(run_folder),
                )
        reasons = Counter(_text(row.get("reason")) for row in members if row.get("reason"))
        cards.append(
            Card(
                rank=_rank(group),
                verdict=group,
                count=counts[group],
                known=known,
                decided_by=[FIELD_NAMES.get(f, f) for f in known.evidence] if known else [],
                reasons=reasons.most_common(6),
                command=command,
                check_again=check_again,
                ap_list=(ap_list, _href(ap_list)) if ap_list else ("", ""),
                names=[_text(row.get("name")) for row in members[:CARD_NAMES]],
            )
        )
    return cards


def _row(position: int, row: Mapping[str, object]) -> Row:
    group = _text(row.get("group"))
    known = next((v for v in VERDICTS if v.recovery == group), None)
    evidence = {COLUMN_INDEX[SHOWN_IN.get(f, f)] for f in (known.evidence if known else ())}
    cells = []
    for index, column in enumerate(COLUMNS):
        cell = _cell(column, position, row)
        css = " ".join(
            filter(
                None, (cell.css, "nw" if column.nowrap else "", "ev" if index in evidence else "")
            )
        )
        cells.append(Cell(cell.text, css, cell.key, cell.href, cell.note, cell.title))
    css = "act" if group in NEEDS_ACTION or group == NOT_CHECKED else ""
    if position > PAGE_ROWS:
        css += " pg"
    return Row(group, css.strip(), cells)


_EMPTY = Cell("–", "empty", "")


def _cell(column: Column, position: int, row: Mapping[str, object]) -> Cell:
    field = column.field
    value = row.get(field)
    if field == "position":
        return Cell(str(position), "num")
    if field == "name":
        name = _text(value) or _text(row.get("address"))
        log = _text(row.get("log"))
        return Cell(name, href=_href(log) if log else "")
    if field == "group":
        return Cell(
            _text(value), f"verdict {verdict_class(_text(value))}", str(_rank(_text(value)))
        )
    if field == "status":
        shown = STATUS_TEXT.get(_text(value), _text(value))
        if row.get("reason"):
            shown += f" – {row['reason']}"
        return Cell(shown, "poll", title=_text(row.get("detail")))
    if field == "model":
        signature = _text(row.get("signature"))
        if not value and not signature:
            return _EMPTY
        return Cell(_text(value), note=signature, key=_text(value) if signature else None)
    if field == "part2_free_mb":
        if value is None:
            return _EMPTY
        return Cell(f"{float(value):.2f}", "num")  # type: ignore[arg-type]
    if field in FLAGS:
        if value is None:
            return _EMPTY
        words = ("failed", "good") if field == "integrity_failed" else ("yes", "no")
        return Cell(words[0] if value else words[1], "yes" if value else "")
    return Cell(_text(value)) if value not in (None, "") else _EMPTY


def _since_text(since: SinceLastCheck) -> str:
    """The check against the controller's previous one, in a sentence."""
    previous, current = since.previous, since.current
    if previous is None:
        return "First check of this controller in the history."
    text = (
        f"{previous.susceptible} susceptible at the last check ({previous.name}), "
        f"{current.susceptible} now"
    )
    changed = [f"{since.changes[kind]} {kind}" for kind in CHANGES if since.changes.get(kind)]
    text += f": {', '.join(changed)}." if changed else "; no AP changed its verdict."
    before, now = previous.verdicts.get(NOT_CHECKED, 0), current.verdicts.get(NOT_CHECKED, 0)
    if before or now:
        text += f" Not checked: {before} then, {now} now."
    return text


def _trend(since: SinceLastCheck, verdicts: list[str]) -> Markup:
    """The verdict counts of the controller's checks, the oldest first."""
    known = verdicts + sorted({g for c in since.trend for g in c.verdicts} - set(verdicts))
    series = [Series(group, verdict_class(group)) for group in known]
    stacks = [
        Stack(
            (check.started[:10], os.path.basename(check.name)),
            tuple(check.verdicts.get(group, 0) for group in known),
        )
        for check in since.trend
    ]
    return Markup(trend_chart(series, stacks, "APs per verdict over this controller's checks"))
