"""airtrace.cli.presentation.svg_chart: a horizontal bar chart as inline SVG, drawn without any
library.

The report embeds it in its page, so it prints and opens anywhere without a network resource.
Bar colours come from the page's style sheet through the class of each bar.
"""

from __future__ import annotations

from collections.abc import Sequence
from dataclasses import dataclass
from html import escape

LABEL_WIDTH = 430  # room for the longest recovery text at the chart's font size
BAR_WIDTH = 300
COUNT_WIDTH = 60
ROW_HEIGHT = 28
BAR_HEIGHT = 18


@dataclass(frozen=True)
class Bar:
    label: str
    count: int
    css_class: str  # gives the bar its colour (--swatch)


def bar_chart(bars: Sequence[Bar], title: str) -> str:
    """An SVG element with one labelled bar per entry, bar lengths in proportion to the counts."""
    width = LABEL_WIDTH + BAR_WIDTH + COUNT_WIDTH
    height = ROW_HEIGHT * len(bars) + 8
    longest = max((bar.count for bar in bars), default=0) or 1
    parts = [
        f'<svg class="chart" role="img" aria-labelledby="chart-title" width="{width}" '
        f'height="{height}" viewBox="0 0 {width} {height}" xmlns="http://www.w3.org/2000/svg">',
        f'<title id="chart-title">{escape(title)}</title>',
    ]
    for row, bar in enumerate(bars):
        top = 4 + row * ROW_HEIGHT
        middle = top + BAR_HEIGHT / 2
        length = round(BAR_WIDTH * bar.count / longest, 1)
        parts.append(
            f'<g class="{escape(bar.css_class)}">'
            f'<text x="{LABEL_WIDTH - 10}" y="{middle}" text-anchor="end" '
            f'dominant-baseline="middle">{escape(bar.label)}</text>'
            f'<rect x="{LABEL_WIDTH}" y="{top}" width="{length}" height="{BAR_HEIGHT}" rx="2"/>'
            f'<text x="{LABEL_WIDTH + length + 6}" y="{middle}" '
            f'dominant-baseline="middle">{bar.count}</text></g>'
        )
    parts.append("</svg>")
    return "".join(parts)
