"""bench.contest: contenders timed in turn over several rounds, in both orders (A B, B A, A B,
...), so that a slow spell of a shared machine and the warm caches of a second place fall on each
of them alike; their medians compared as a ratio held to a target; every failed run or result
that the contenders disagree on counted, and turned into the exit code."""

from __future__ import annotations

import statistics
import time
from collections.abc import Callable, Sequence
from dataclasses import dataclass, field


def orders(names: Sequence[str], rounds: int) -> list[list[str]]:
    """The order of each round: as given in the first round, reversed in the next, and so on."""
    return [list(names) if number % 2 == 0 else list(reversed(names)) for number in range(rounds)]


@dataclass
class Contest:
    """The times and results of each contender, and what went wrong on the way."""

    times: dict[str, list[float]] = field(default_factory=dict)
    results: dict[str, list[object]] = field(default_factory=dict)
    problems: list[str] = field(default_factory=list)

    def run(
        self,
        contenders: dict[str, Callable[[], object]],
        rounds: int,
        show: Callable[[int, str, float, object], None] | None = None,
        settle: Callable[[str, object], object] | None = None,
        own_time: Callable[[object], float] | None = None,
    ) -> None:
        """Runs every contender once a round, in the orders above. `settle` turns a run's result
        into what is kept (and clears up after it) outside the time; `show` sees each run.
        `own_time` reads the time from a run's result, for contenders that time the part that
        counts themselves (a run in a process of its own, whose start is not part of it)."""
        for number, order in enumerate(orders(list(contenders), rounds), 1):
            for name in order:
                started = time.perf_counter()
                result = contenders[name]()
                elapsed = time.perf_counter() - started
                if own_time is not None:
                    elapsed = own_time(result)
                if settle is not None:
                    result = settle(name, result)
                self.times.setdefault(name, []).append(elapsed)
                self.results.setdefault(name, []).append(result)
                if show is not None:
                    show(number, name, elapsed, result)

    def median(self, name: str) -> float:
        return statistics.median(self.times[name])

    def median_of_rounds(self, values: Callable[[str], Sequence[float]], a: str, b: str) -> float:
        """The median of a's value over b's within each round: the two ran next to each other,
        so a machine whose load drifts from round to round moves both alike."""
        return statistics.median(x / y for x, y in zip(values(a), values(b), strict=True))

    def fail(self, problem: str) -> None:
        """Counts a failed run or a disagreement, and says so at once."""
        self.problems.append(problem)
        print(f"FAILED: {problem}", flush=True)

    def agree(self, what: str, ours: object, theirs: object) -> None:
        """Counts a disagreement when the two sides' results differ."""
        if ours != theirs:
            self.fail(f"{what}: the contenders disagree")

    def exit_code(self) -> int:
        """0 when every run succeeded and every result agreed, else 1 (after a summary line)."""
        if self.problems:
            print(
                f"{len(self.problems)} failed run(s) or disagreement(s): the figures above are void"
            )
            return 1
        return 0


def ratio_line(label: str, ratio: float, target: str, held: bool) -> str:
    """One line with a ratio, the target it is held to, and whether it held."""
    return f"{label:<27} {ratio:8.2f} x   (target {target}: {'met' if held else 'NOT MET'})"
