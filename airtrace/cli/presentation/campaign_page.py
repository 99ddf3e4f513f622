"""airtrace.cli.presentation.campaign_page: `airtrace report --html FILE`, the merged picture of
several flash checks as one page.

It shares report.html's style and its strict content security policy (no script at all here),
and its bar chart of the verdicts; jinja2 escapes every text that came from a device.
"""

from __future__ import annotations

import os
from collections import Counter
from collections.abc import Mapping, Sequence
from datetime import datetime

from markupsafe import Markup

from ..services.installation import package_version
from ..services.records import write_text
from ..services.recovery import NO_ACTION_NEEDED, NOT_CHECKED, RECOVERY_ORDER, VERDICTS
from .flash_summary import next_steps
from .html_report import page_asset, page_environment, style_digest, verdict_class
from .svg_chart import Bar, bar_chart

TEMPLATE = "campaign.html.j2"
COLUMNS = (
    ("AP", "name"),
    ("verdict", "group"),
    ("reason", "reason"),
    ("model", "model"),
    ("site tag", "site_tag"),
    ("address", "address"),
    ("serial", "serial"),
    ("from run", "run"),
)


def write_campaign_page(
    path: str | os.PathLike[str],
    runs: Sequence[Mapping[str, object]],
    aps: Sequence[Mapping[str, object]],
    lists: Mapping[str, Sequence[str]],
    controllers: Mapping[str, str] | None = None,
) -> str:
    """Write the page to `path`; its path. `runs`: the facts of the runs taken together,
    `aps` the merged records, `lists` each group's AP list files, `controllers` the profile of
    each list in a profile's folder."""
    write_text(path, render_campaign(runs, aps, lists, controllers))
    return str(path)


def _steps(group: str, path: str, controllers: Mapping[str, str]) -> list[str]:
    return next_steps(group, path, os.path.dirname(path), controllers.get(path, ""))


def render_campaign(
    runs: Sequence[Mapping[str, object]],
    aps: Sequence[Mapping[str, object]],
    lists: Mapping[str, Sequence[str]],
    controllers: Mapping[str, str] | None = None,
) -> str:
    style = page_asset("report.css")
    counts = Counter(str(ap["group"]) for ap in aps)
    verdicts = [known.recovery for known in VERDICTS]
    verdicts += sorted(set(counts) - set(verdicts))
    urgency = {group: rank for rank, group in enumerate(verdicts)}
    page = {
        "title": f"Flash check campaign of {len(runs)} run{'s' if len(runs) != 1 else ''}",
        "runs": runs,
        "total": len(aps),
        "need_action": sum(counts[g] for g in RECOVERY_ORDER),
        "not_checked": counts[NOT_CHECKED],
        "no_action": counts[NO_ACTION_NEEDED],
        "chart": Markup(
            bar_chart(
                [Bar(g, counts[g], verdict_class(g)) for g in verdicts if counts[g]],
                "APs per verdict",
            )
        ),
        "lists": [
            (
                group,
                verdict_class(group),
                counts[group],
                [(path, _steps(group, path, controllers or {})) for path in lists[group]],
            )
            for group in sorted(lists, key=lambda g: urgency.get(g, len(urgency)))
        ],
        "columns": COLUMNS,
        "aps": sorted(aps, key=lambda ap: urgency[str(ap["group"])]),
        "verdict_class": verdict_class,
        "version": package_version(),
        "written": datetime.now().astimezone().strftime("%Y-%m-%d %H:%M:%S"),
        "policy": f"default-src 'none'; style-src '{style_digest(style)}'; base-uri 'none'; "
        "form-action 'none'",
        "style": Markup(style),
    }
    return page_environment().get_template(TEMPLATE).render(page)
