"""airtrace.cli.presentation.safe_console: the console every command prints through.

Most of what it shows comes from devices and files (AP names, site tags, models, the engine's
lines about them). So it prints text as text: every control character and bidirectional control
shown escaped (see safe_text.for_terminal), no markup, emoji codes or highlighting applied to it.
Line breaks stay, for the messages of several lines the host prints on purpose.
"""

from __future__ import annotations

from collections.abc import Iterable
from typing import Any

from rich.console import Console, ConsoleOptions, RenderableType
from rich.segment import Segment
from rich.text import Text

from ..services.safe_text import for_terminal


class SafeConsole(Console):
    """A rich Console that never hands device text to the terminal as control sequences.

    Strings (printed, or cells and titles of a table) are escaped before rich lays them out, so
    columns are measured on what is shown. Every rendered piece of text is checked once more,
    which covers a `Text` built from device text elsewhere; rich's own cursor movements (the
    live view) are control segments and pass as they are."""

    def __init__(self, **options: Any) -> None:
        # "[/x]" in an AP name would end a command with a markup error, "[link=...]" would make
        # it a link; the highlighter costs time that grows with the square of a long word.
        options.setdefault("markup", False)
        options.setdefault("emoji", False)
        options.setdefault("highlight", False)
        super().__init__(**options)

    def render_str(self, text: str, **options: Any) -> Text:
        return super().render_str(for_terminal(text, keep_line_breaks=True), **options)

    def render(
        self, renderable: RenderableType, options: ConsoleOptions | None = None
    ) -> Iterable[Segment]:
        for segment in super().render(renderable, options):
            if segment.control is None:
                shown = for_terminal(segment.text, keep_line_breaks=True)
                if shown != segment.text:
                    segment = Segment(shown, segment.style)
            yield segment
