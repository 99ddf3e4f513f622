"""airtrace.cli.html_report: report.html, the flash check's report for people to read.

One self-contained page in the run folder: the run, a bar chart of the APs per recovery group,
what to do for each group, the APs whose poll failed or never ran, and the table of every AP
(sortable by any column, filterable by group, each AP linking to its log). Style and script are
inline and the page's content security policy allows nothing else to load or run, so it opens
the same from a file share or a mail attachment. Every text that came from a device or a log is
escaped: the page shows it, never interprets it.
"""

from __future__ import annotations

import base64
import hashlib
import os
from collections import Counter
from collections.abc import Mapping, Sequence
from datetime import datetime
from html import escape
from importlib import resources
from urllib.parse import quote

from .output import write_atomically
from .recovery import NO_ACTION_NEEDED, NOT_CHECKED, RECOVERY_GROUPS, RECOVERY_ORDER
from .results import FAILED, NOT_POLLED, UNKNOWN
from .svg_chart import Bar, bar_chart
from .version import package_version

REPORT_FILE = "report.html"
FAILED_STATUSES = (FAILED, NOT_POLLED)
UNKNOWN_STATUS = UNKNOWN


def run_counts(rows):
    statuses = Counter(row["status"] for row in rows)
    return {"selected": sum(statuses.values())}


GROUP_ORDER = [*RECOVERY_ORDER, NOT_CHECKED, NO_ACTION_NEEDED]

# The AP table's columns after the position: (heading, field of the report row).
COLUMNS = (
    ("AP", "name"),
    ("address", "address"),
    ("model", "model"),
    ("site tag", "site_tag"),
    ("primary image", "primary_image"),
    ("buggy", "primary_buggy"),
    ("backup image", "backup_image"),
    ("buggy", "backup_buggy"),
    ("boot partition", "boot_partition"),
    ("integrity", "integrity_failed"),
    ("part2 free MB", "part2_free_mb"),
    ("low memory", "low_memory"),
    ("group", "group"),
    ("poll", "status"),
)
# Fields whose values are short tokens (addresses, versions): kept on one line.
SHORT_FIELDS = ("address", "primary_image", "backup_image", "boot_partition")
STATUS_TEXT = {"ok": "ok", "failed": "failed", "not_polled": "not polled"}


def _asset(name: str) -> str:
    return (resources.files("airtrace.cli") / "report_page" / name).read_text(encoding="utf-8")


def write_html_report(
    folder: str, results: Mapping, rows: Sequence[Mapping[str, object]], text_report: str = ""
) -> str:
    """Write report.html into `folder` and return its path.

    `results` is the run's results document (`{"run": {...}, "aps": [...]}`), `rows` the APs of
    the run as `ap_findings.report_rows` gives them, `text_report` the path of the analysis's
    text report (linked from the page)."""
    path = os.path.join(folder, REPORT_FILE)
    write_atomically(path, render(folder, results.get("run", {}), rows, text_report))
    return path


def render(
    folder: str, run: Mapping[str, object], rows: Sequence[Mapping[str, object]], text_report: str
) -> str:
    style, script = _asset("report.css"), _asset("report.js")
    groups = Counter(str(row["group"]) for row in rows)
    order = GROUP_ORDER + sorted(set(groups) - set(GROUP_ORDER))
    title = f"Flash check {os.path.basename(os.path.normpath(folder))}"
    body = "\n".join(
        (
            f"<header><h1>{escape(title)}</h1>"
            f'<p class="sub">{escape(str(run.get("folder") or folder))}</p></header>',
            _run_section(folder, run, rows, text_report),
            _groups_section(rows, groups, order),
            _problems_section(folder, rows),
            _table_section(folder, rows, order, groups),
            f"<footer><p>Written by airtrace {escape(package_version())} on "
            f"{datetime.now().strftime('%Y-%m-%d %H:%M:%S')}.</p></footer>",
        )
    )
    policy = (
        f"default-src 'none'; style-src '{_digest(style)}'; script-src '{_digest(script)}'; "
        "base-uri 'none'; form-action 'none'"
    )
    return (
        "<!DOCTYPE html>\n"
        '<html lang="en">\n<head>\n<meta charset="utf-8">\n'
        f'<meta http-equiv="Content-Security-Policy" content="{policy}">\n'
        '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
        f"<title>{escape(title)}</title>\n<style>{style}</style>\n</head>\n<body>\n"
        f"{body}\n<script>{script}</script>\n</body>\n</html>\n"
    )


def _digest(text: str) -> str:
    return "sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode()


def _text(value: object) -> str:
    if value is None:
        return ""
    if isinstance(value, (list, tuple)):
        return ", ".join(_text(item) for item in value)
    if isinstance(value, Mapping):
        return ", ".join(f"{key}: {_text(item)}" for key, item in value.items())
    return str(value)


def _run_section(folder, run, rows, text_report) -> str:
    facts = [
        ("controller", _text(run.get("controller"))),
        ("command", _text(run.get("command"))),
        ("started", _text(run.get("started"))),
        ("finished", _text(run.get("finished"))),
        ("selection", _text(run.get("selection"))),
    ]
    items = "".join(
        f"<dt>{escape(name)}</dt><dd>{escape(value) if value else _EMPTY}</dd>"
        for name, value in facts
    )
    commands = run.get("commands") or []
    listed = "".join(f"<li><code>{escape(_text(c))}</code></li>" for c in commands)
    items += f'<dt>AP commands</dt><dd><ol class="commands">{listed}</ol></dd>' if listed else ""
    if text_report:
        name = os.path.basename(text_report)
        items += f"<dt>text report</dt><dd>{_link(folder, name, name)}</dd>"
    counts = "".join(
        f"<li><b>{count}</b>{escape(label)}</li>" for label, count in run_counts(rows).items()
    )
    return (
        f'<section id="run"><h2>Run</h2><dl class="run">{items}</dl>'
        f'<ul class="counts">{counts}</ul></section>'
    )


def _group_class(group: str) -> str:
    if group in RECOVERY_ORDER:
        return f"g{RECOVERY_ORDER.index(group) + 1}"
    return {NOT_CHECKED: "g-not-checked", NO_ACTION_NEEDED: "g-no-action"}.get(group, "g-other")


def _what_to_do(group: str) -> str:
    """The advice for a group, as HTML."""
    for known in RECOVERY_GROUPS:
        if known.recovery == group:
            where = f"listed in the text report under “{escape(known.title)}”"
            if known.action:
                return f"<b>{escape(known.action)}</b> ({where})"
            return f"See the APs {where}."
    if group == NOT_CHECKED:
        return (
            "Poll these APs again: their poll did not succeed, so their flash state is unknown "
            "(see the failed and not-polled APs below)."
        )
    if group == NO_ACTION_NEEDED:
        return "Nothing to do."
    return "A group this version does not know; see the text report."


def _groups_section(rows, groups: Counter, order: list[str]) -> str:
    chart = bar_chart(
        [Bar(group, groups[group], _group_class(group)) for group in order],
        "APs per recovery group",
    )
    cards = []
    for group in order:
        if not groups[group]:
            continue
        names = ", ".join(escape(str(row["name"])) for row in rows if row["group"] == group)
        cards.append(
            f'<article class="group {_group_class(group)}">'
            f'<h3><span class="swatch"></span>{escape(group)} '
            f'<span class="muted">({groups[group]} AP{"s" if groups[group] != 1 else ""})'
            f"</span></h3><p>What to do: {_what_to_do(group)}</p>"
            f'<p class="members">{names}</p></article>'
        )
    return (
        f'<section id="groups"><h2>APs per recovery group</h2>{chart}'
        f'<div class="groups">{"".join(cards)}</div></section>'
    )


def _problems_section(folder, rows) -> str:
    problems = [row for row in rows if row["status"] in FAILED_STATUSES]
    if not problems:
        unknown = any(row["status"] == UNKNOWN_STATUS for row in rows)
        said = (
            "The run folder holds no poll results: which polls failed is unknown."
            if unknown
            else "None: every selected AP was polled successfully."
        )
        return f'<section id="problems"><h2>Failed and not polled</h2><p>{said}</p></section>'

    lines = "".join(
        f"<tr><td>{_ap_link(folder, row)}</td><td>{escape(str(row['address']))}</td>"
        f"<td>{escape(STATUS_TEXT.get(str(row['status']), str(row['status'])))}</td>"
        f"<td{_detail(row)}>{escape(str(row['reason']))}</td></tr>"
        for row in problems
    )
    return (
        '<section id="problems"><h2>Failed and not polled</h2><div class="table-wrap">'
        '<table id="problem-table"><thead><tr><th scope="col">AP</th><th scope="col">address'
        '</th><th scope="col">poll</th><th scope="col">reason</th></tr></thead>'
        f"<tbody>{lines}</tbody></table></div></section>"
    )


def _table_section(folder, rows, order: list[str], groups: Counter) -> str:
    options = '<option value="">all groups</option>' + "".join(
        f'<option value="{escape(group)}">{escape(group)} ({groups[group]})</option>'
        for group in order
        if groups[group]
    )
    heads = '<th scope="col" aria-sort="none"><button type="button">#</button></th>' + "".join(
        f'<th scope="col" aria-sort="none"><button type="button">{escape(heading)}</button></th>'
        for heading, _ in COLUMNS
    )
    body = "".join(_ap_row(folder, position, row) for position, row in enumerate(rows, 1))
    return (
        '<section id="aps"><h2>All APs</h2>'
        '<div class="controls" hidden><label>Group <select id="group-filter">'
        f'{options}</select></label><span id="shown-count" class="muted"></span></div>'
        f'<div class="table-wrap"><table id="ap-table"><thead><tr>{heads}</tr></thead>'
        f"<tbody>{body}</tbody></table></div></section>"
    )


_EMPTY = '<span class="empty">–</span>'


def _ap_row(folder, position: int, row: Mapping[str, object]) -> str:
    cells = [f'<td class="num">{position}</td>']
    for _, field in COLUMNS:
        cells.append(_cell(folder, field, row))
    return (
        f'<tr data-position="{position}" data-group="{escape(str(row["group"]))}">'
        f"{''.join(cells)}</tr>"
    )


def _cell(folder, field: str, row: Mapping[str, object]) -> str:
    value = row.get(field)
    if field == "name":
        return f"<td>{_ap_link(folder, row)}</td>"
    if field == "group":
        return (
            f'<td><span class="swatch {_group_class(str(value))}"></span>{escape(str(value))}</td>'
        )
    if field == "status":
        shown = STATUS_TEXT.get(str(value), str(value))
        if row.get("reason"):
            shown += f": {row['reason']}"
        return f'<td class="poll"{_detail(row)}>{escape(shown)}</td>'
    if field == "part2_free_mb":
        if value is None:
            return f'<td class="num" data-sort="">{_EMPTY}</td>'
        mb = float(value)  # type: ignore[arg-type]
        return f'<td class="num" data-sort="{mb!r}">{mb:.2f}</td>'
    if field in ("primary_buggy", "backup_buggy", "low_memory", "integrity_failed"):
        if value is None:
            return f'<td data-sort="">{_EMPTY}</td>'
        words = ("failed", "good") if field == "integrity_failed" else ("yes", "no")
        shown = words[0] if value else words[1]
        return f'<td class="short {"yes" if value else "no"}">{shown}</td>'
    if field == "model" and row.get("signature"):
        return (
            f"<td>{escape(_text(value))} "
            f'<span class="muted">{escape(_text(row["signature"]))}</span></td>'
        )
    text = _text(value)
    short = ' class="short"' if field in SHORT_FIELDS else ""
    return f"<td{short}>{escape(text)}</td>" if text else f'<td data-sort="">{_EMPTY}</td>'


def _detail(row: Mapping[str, object]) -> str:
    """The engine's full status text as the tooltip of a short reason."""
    detail = _text(row.get("detail"))
    return f' title="{escape(detail)}"' if detail else ""


def _ap_link(folder, row: Mapping[str, object]) -> str:
    name = str(row.get("name") or row.get("address") or "")
    return _link(folder, str(row.get("log") or ""), name)


def _link(folder: str, file_name: str, text: str) -> str:
    """`text` linking to a file of the run folder when there is one; the link is relative, so the
    page and its folder can move together."""
    if file_name and os.path.isfile(os.path.join(folder, file_name)):
        return f'<a href="{escape(quote(file_name, safe=""))}">{escape(text)}</a>'
    return escape(text)
