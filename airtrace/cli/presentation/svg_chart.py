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


# The trend: one stacked column per check, oldest on the left.
TREND_COLUMN = 84
TREND_GAP = 22
TREND_HEIGHT = 180  # the tallest column
TREND_AXIS = 40  # room for the counts' scale on the left
TREND_LABELS = 40  # room for two lines of the check's name below its column
LEGEND_ROW = 20
LEGEND_WIDTH = LABEL_WIDTH  # the longest verdict's name beside its swatch


@dataclass(frozen=True)
class Series:
    label: str
    css_class: str  # gives its segments and its legend swatch their colour (--swatch)


@dataclass(frozen=True)
class Stack:
    label: tuple[str, ...]  # the lines written below the column
    counts: tuple[int, ...]  # one per series, in the order of the series


def trend_chart(series: Sequence[Series], stacks: Sequence[Stack], title: str) -> str:
    """An SVG element with one column per stack, each made of one segment per series in
    proportion to its count, its total above it, and a legend of the series below."""
    width = TREND_AXIS + max(len(stacks) * (TREND_COLUMN + TREND_GAP), LEGEND_WIDTH)
    shown = [s for i, s in enumerate(series) if any(stack.counts[i] for stack in stacks)]
    legend_top = 20 + TREND_HEIGHT + TREND_LABELS
    height = legend_top + LEGEND_ROW * len(shown) + 4
    tallest = max((sum(stack.counts) for stack in stacks), default=0) or 1
    base = 20 + TREND_HEIGHT
    parts = [
        f'<svg class="chart trend" role="img" aria-labelledby="trend-title" width="{width}" '
        f'height="{height}" viewBox="0 0 {width} {height}" xmlns="http://www.w3.org/2000/svg">',
        f'<title id="trend-title">{escape(title)}</title>',
        f'<line class="axis" x1="{TREND_AXIS - 4}" y1="{base}" x2="{width}" y2="{base}"/>',
        f'<text x="{TREND_AXIS - 8}" y="{base}" text-anchor="end">0</text>',
        f'<text x="{TREND_AXIS - 8}" y="20" text-anchor="end" dominant-baseline="hanging">'
        f"{tallest}</text>",
    ]
    for column, stack in enumerate(stacks):
        left = TREND_AXIS + TREND_GAP / 2 + column * (TREND_COLUMN + TREND_GAP)
        top = float(base)
        for index, count in enumerate(stack.counts):
            if not count:
                continue
            size = round(TREND_HEIGHT * count / tallest, 1)
            top -= size
            label = f"{' '.join(stack.label)}: {count} {series[index].label}"
            parts.append(
                f'<rect class="{escape(series[index].css_class)}" x="{left}" y="{round(top, 1)}" '
                f'width="{TREND_COLUMN}" height="{size}"><title>{escape(label)}</title></rect>'
            )
        middle = left + TREND_COLUMN / 2
        parts.append(
            f'<text x="{middle}" y="{round(top, 1) - 4}" text-anchor="middle">'
            f"{sum(stack.counts)}</text>"
        )
        for line, text in enumerate(stack.label):
            parts.append(
                f'<text x="{middle}" y="{base + 16 + 15 * line}" text-anchor="middle">'
                f"{escape(text)}</text>"
            )
    for row, entry in enumerate(shown):
        top = legend_top + row * LEGEND_ROW
        parts.append(
            f'<g class="{escape(entry.css_class)}"><rect x="{TREND_AXIS}" y="{top}" width="12" '
            f'height="12" rx="2"/><text x="{TREND_AXIS + 18}" y="{top + 6}" '
            f'dominant-baseline="middle">{escape(entry.label)}</text></g>'
        )
    parts.append("</svg>")
    return "".join(parts)
