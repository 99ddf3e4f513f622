"""airtrace.lab.devices.commands: device behaviour as tables of (mode, command) -> action.

A command line is looked up in the current mode, then in the modes it inherits from: first as an
exact command, then by the leading words of a command that takes the rest of the line as its
argument. Whatever is not found gets the mode's unknown-command reply. A show command may end in
an IOS output filter ("| include TEXT", "| exclude TEXT"), applied as a plain substring test.
"""

from __future__ import annotations

from collections.abc import Awaitable, Callable
from dataclasses import dataclass, field
from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from .console import Console

INVALID_INPUT = "% Invalid input detected at '^' marker."
INCOMPLETE = "% Incomplete command."


@dataclass(frozen=True)
class Reply:
    """Print `output` (text, or a function of the console and the argument), then enter `mode`."""

    output: str | Callable[[Console, str], str] = ""
    mode: str | None = None

    def render(self, console: Console, argument: str) -> str:
        return self.output(console, argument) if callable(self.output) else self.output


@dataclass(frozen=True)
class Dialog:
    """A command that talks with the user: `run(console, argument)` reads and writes itself."""

    run: Callable[[Console, str], Awaitable[None]]


Action = Reply | Dialog


@dataclass(frozen=True)
class Mode:
    prompt: str  # formatted with the device name, e.g. "{name}#"
    commands: dict[str, Action]
    with_argument: dict[str, Action] = field(default_factory=dict)  # leading words -> action
    inherits: str | None = None


@dataclass(frozen=True)
class Found:
    action: Action
    argument: str = ""
    line_filter: Callable[[str], bool] | None = None


@dataclass(frozen=True)
class CommandSet:
    modes: dict[str, Mode]
    first_mode: str

    def prompt(self, mode: str, name: str) -> str:
        return self.modes[mode].prompt.format(name=name)

    def find(self, mode: str, line: str) -> Found | str:
        """The action for `line` in `mode`, or the error text to print."""
        found = self._find_command(mode, line)
        if isinstance(found, Found) or "|" not in line:
            return found
        command, _, filter_text = line.partition("|")
        found = self._find_command(mode, command)
        line_filter = _output_filter(filter_text)
        if not isinstance(found, Found) or not isinstance(found.action, Reply):
            return found if isinstance(found, str) else INVALID_INPUT
        if line_filter is None:
            return INVALID_INPUT
        return Found(found.action, found.argument, line_filter)

    def _find_command(self, mode_name: str, line: str) -> Found | str:
        words = line.split()
        text = " ".join(words)
        mode: Mode | None = self.modes[mode_name]
        while mode is not None:
            if text in mode.commands:
                return Found(mode.commands[text])
            # A command with an argument is read as the device reads it: its keywords in any
            # case and shortened (the exact spelling first, so a shortening never shadows one).
            for matches in (_spelt_out, _shortened):
                for head, action in mode.with_argument.items():
                    head_words = head.split()
                    if matches(words[: len(head_words)], head_words):
                        rest = line.strip().split(None, len(head_words))
                        if len(rest) <= len(head_words):
                            return INCOMPLETE
                        return Found(action, rest[-1])
            mode = self.modes[mode.inherits] if mode.inherits else None
        return INVALID_INPUT


def _spelt_out(given: list[str], keywords: list[str]) -> bool:
    return given == keywords


def _shortened(given: list[str], keywords: list[str]) -> bool:
    return len(given) == len(keywords) and all(
        word and keyword.startswith(word.lower())
        for word, keyword in zip(given, keywords, strict=True)
    )


def _output_filter(text: str) -> Callable[[str], bool] | None:
    keyword, _, needle = text.strip().partition(" ")
    if not keyword or not needle:
        return None
    if "include".startswith(keyword):
        return lambda line: needle in line
    if "exclude".startswith(keyword):
        return lambda line: needle not in line
    return None


def apply_filter(output: str, line_filter: Callable[[str], bool] | None) -> str:
    if line_filter is None:
        return output
    kept = [line for line in output.splitlines() if line_filter(line)]
    return "".join(line + "\n" for line in kept)
