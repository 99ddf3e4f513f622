"""airtrace.cli.services.campaign: the flash checks of a campaign taken together, from the run
history: one verdict per AP across several runs (`merge`), what changed between two runs
(`diff`), and the checks of one controller over time (`controller_checks`).

An AP is followed across runs by its identity in the history (`ap_key`: its serial number where
its log gives one, else its name and address). An AP that a run could not reach has no log, so
no serial number there: where its name and address belong to one serial number in the other
runs taken together, it is that AP. Merging keeps, for each AP, its latest judged
verdict (a recovery group or "no action needed"): a retry of the APs a check could not judge
fills them in, and a later poll that failed does not wipe an earlier verdict. An AP that no run
judged keeps its latest record, "not checked" with its reason.
"""

from __future__ import annotations

import os
from collections import Counter
from collections.abc import Callable, Mapping, Sequence
from dataclasses import dataclass, field
from pathlib import Path

from airtrace.errors import UserError
from airtrace.workspace.profiles import profile_of

from . import history
from .ap_choice import RETRY_SELECTION
from .recovery import NO_ACTION_NEEDED, NOT_CHECKED
from .verdicts import group_list_name

__all__ = [
    "CHANGES",
    "MERGED_FIELDS",
    "TREND_CHECKS",
    "Change",
    "CheckCounts",
    "Diff",
    "RecordedRun",
    "SinceLastCheck",
    "controller_checks",
    "default_runs",
    "diff",
    "group_lists",
    "is_flash_check",
    "is_retry",
    "judged",
    "load_runs",
    "merge",
    "require_verdicts",
    "same_folder",
    "since_last_check",
    "susceptible",
]

TREND_CHECKS = 12  # the flash checks a trend shows at most, the newest ones

# An AP of the merged picture: where it comes from, then what it is and its verdict.
MERGED_FIELDS = (
    "name",
    "address",
    "model",
    "site_tag",
    "controller",  # the profile of a fleet's run, else empty
    "group",
    "reason",
    "status",
    "run",
    "serial",
    "ap_key",
    "log",  # from the folder of `run`
)

# The kinds of change between two runs, in the order they are shown.
CHANGES = (
    "newly susceptible",
    "recovered",
    "changed group",
    "newly not checked",
    "added",
    "gone",
)


@dataclass
class RecordedRun:
    """A run as the history holds it: its facts (name, folder, controller, command, selection,
    started, ...) and its APs in selection order."""

    facts: dict[str, object]
    aps: list[dict[str, object]]

    @property
    def name(self) -> str:
        return str(self.facts["name"])


@dataclass
class Change:
    kind: str  # one of CHANGES
    ap_key: str
    name: str
    address: str
    site_tag: str
    before: str  # the verdict in the first run, "" when the AP was not in it
    after: str  # the verdict in the second run, "" when the AP is not in it
    reason: str  # why it is not checked now, where it is not


@dataclass
class Diff:
    before: str  # the runs' names
    after: str
    changes: list[Change] = field(default_factory=list)

    def counts(self) -> dict[str, int]:
        """The number of changes of each kind, every kind named."""
        counted = Counter(change.kind for change in self.changes)
        return {kind: counted[kind] for kind in CHANGES}


@dataclass(frozen=True)
class CheckCounts:
    """A flash check of a controller, its APs counted by verdict."""

    name: str
    folder: str
    started: str
    verdicts: dict[str, int]

    @property
    def susceptible(self) -> int:
        return sum(n for group, n in self.verdicts.items() if susceptible(group))


def susceptible(group: object) -> bool:
    """Whether the verdict puts the AP in a recovery group."""
    return group not in ("", None, NO_ACTION_NEEDED, NOT_CHECKED)


def judged(group: object) -> bool:
    """Whether the verdict is one the analysis reached: a recovery group or no action needed."""
    return group not in ("", None, NOT_CHECKED)


def is_flash_check(summary: history.RunSummary) -> bool:
    """A run whose APs have verdicts: a flash check, or an analysis of a run folder."""
    return bool(summary.verdicts)


def is_retry(selection: str) -> bool:
    return selection.startswith(RETRY_SELECTION)


def load_runs(workdir: Path, names: Sequence[str]) -> list[RecordedRun]:
    """The recorded runs named as `airtrace show` takes them; UserError for one the history
    does not hold. HistoryUnusable when the history cannot be read."""
    found = []
    for name in names:
        detail = history.run_detail(workdir, name)
        if detail is None:
            raise UserError(
                f"no run {name} in the history ('airtrace runs' lists them; 'airtrace history "
                "rebuild' takes in run folders it has not seen)"
            )
        found.append(RecordedRun(*detail))
    return found


def require_verdicts(runs: Sequence[RecordedRun]) -> None:
    """UserError for a run whose APs have no verdict (a poll, or a folder never analysed)."""
    for run in runs:
        if run.aps and not any(ap["group"] for ap in run.aps):
            raise UserError(
                f"{run.name} has no verdicts: it is not a flash check ('airtrace analyze "
                f"{run.facts['folder']}' judges its APs)"
            )


def default_runs(workdir: Path, profile: str = "") -> list[str]:
    """The runs of the last check: the latest flash check that is not a retry, and every later
    flash check of the same controller (its retries), among the runs of the controller profile
    `profile` ("": those of the working folder itself, a fleet's combined runs among them).
    UserError when the history holds no such flash check."""
    checks = [
        s
        for s in history.list_runs(workdir)
        if is_flash_check(s) and profile_of(workdir, s.folder) == profile
    ]
    if not checks:
        whose = f" of controller {profile}" if profile else ""
        option = f"--controller {profile} " if profile else ""
        raise UserError(
            f"no flash check{whose} in the history yet: 'airtrace {option}flash-check' makes "
            "one, 'airtrace runs' lists the runs recorded"
        )
    # Where every check is a retry (the first check was made before the history), the oldest.
    first = next((i for i in reversed(range(len(checks))) if not is_retry(checks[i].selection)), 0)
    controller = checks[first].controller
    return [checks[first].name] + [
        s.name for s in checks[first + 1 :] if s.controller == controller
    ]


def merge(runs: Sequence[RecordedRun]) -> list[dict[str, object]]:
    """One record per AP of the runs (MERGED_FIELDS), in the order they first appear: its latest
    judged verdict by the runs' start times (the later of two runs that started at once being
    the one given later), else its latest record; `run` names the run it comes from."""
    order = sorted(range(len(runs)), key=lambda i: (str(runs[i].facts["started"]), i))
    key_of = _identities(runs)
    chosen: dict[str, tuple[bool, dict[str, object], str]] = {}
    for index in order:
        run = runs[index]
        for ap in run.aps:
            key = key_of(ap)
            is_judged = judged(ap["group"])
            kept = chosen.get(key)
            if kept is None or is_judged or not kept[0]:
                chosen[key] = (is_judged, ap, run.name)
    merged = []
    for run in runs:
        for ap in run.aps:
            key = key_of(ap)
            if key in chosen:
                _, record, name = chosen.pop(key)
                merged.append(_merged(record, name, key))
    return merged


def _merged(ap: Mapping[str, object], run: str, key: str) -> dict[str, object]:
    record = {name: ap.get(name) or "" for name in MERGED_FIELDS}
    record["run"], record["ap_key"] = run, key
    return record


def _identities(runs: Sequence[RecordedRun]) -> Callable[[Mapping[str, object]], str]:
    """What identifies an AP across `runs`: its ap_key, but for an AP without a serial number
    whose name and address go with exactly one serial number in the runs, that one's key."""
    serials: dict[tuple[str, str], set[str]] = {}
    for run in runs:
        for ap in run.aps:
            if ap["serial"]:
                place = (str(ap["name"]), str(ap["address"]))
                serials.setdefault(place, set()).add(str(ap["ap_key"]))

    def key_of(ap: Mapping[str, object]) -> str:
        if not ap["serial"]:
            known = serials.get((str(ap["name"]), str(ap["address"])), set())
            if len(known) == 1:
                return next(iter(known))
        return str(ap["ap_key"])

    return key_of


def group_lists(
    workdir: Path, runs: Sequence[RecordedRun], merged: Sequence[Mapping[str, object]]
) -> dict[str, list[str]]:
    """For each verdict that has an AP list (the recovery groups, not checked), the list files
    of the runs its APs' verdicts come from that still exist, as paths a person types."""
    folders = {run.name: str(run.facts["folder"]) for run in runs}
    wanted: dict[str, dict[str, None]] = {}
    for ap in merged:
        group = str(ap["group"])
        if group and group != NO_ACTION_NEEDED:
            wanted.setdefault(group, {})[_list_folder(folders[str(ap["run"])], ap)] = None
    lists = {}
    for group, found in wanted.items():
        files = [os.path.join(folder, group_list_name(group)) for folder in found]
        existing = [f for f in files if os.path.isfile(f if os.path.isabs(f) else workdir / f)]
        if existing:
            lists[group] = existing
    return lists


def _list_folder(run_folder: str, ap: Mapping[str, object]) -> str:
    """Where the AP list that holds `ap` lies: the run folder that holds its log, which is the
    run's own but for a fleet's combined run (its APs' logs lie in their controllers' runs)."""
    log = str(ap.get("log") or "")
    if os.path.dirname(log):
        return os.path.dirname(os.path.normpath(os.path.join(run_folder, log)))
    return run_folder


def list_profiles(workdir: Path, lists: Mapping[str, Sequence[str]]) -> dict[str, str]:
    """The controller profile of each AP list file that lies in a profile's folder, by its path
    as `group_lists` gives it (the commands acting on the list must name the profile)."""
    found = {}
    for paths in lists.values():
        for path in paths:
            profile = profile_of(workdir, path)
            if profile:
                found[path] = profile
    return found


def diff(before: RecordedRun, after: RecordedRun) -> Diff:
    """What changed for each AP from the run `before` to the run `after`."""
    key_of = _identities([before, after])
    old = {key_of(ap): ap for ap in before.aps}
    new = {key_of(ap): ap for ap in after.aps}
    found = Diff(before.name, after.name)
    for key, ap in new.items():
        was = old.get(key)
        kind = _change(str(was["group"]), str(ap["group"])) if was is not None else "added"
        if kind:
            found.changes.append(_change_of(kind, key, ap, was))
    for key, ap in old.items():
        if key not in new:
            found.changes.append(_change_of("gone", key, None, ap))
    found.changes.sort(key=lambda change: CHANGES.index(change.kind))  # stable: run order kept
    return found


def _change(before: str, after: str) -> str:
    if susceptible(after) and not susceptible(before):
        return "newly susceptible"
    if susceptible(before) and after == NO_ACTION_NEEDED:
        return "recovered"
    if susceptible(before) and susceptible(after) and before != after:
        return "changed group"
    if judged(before) and after == NOT_CHECKED:
        return "newly not checked"
    return ""


def _change_of(
    kind: str, key: str, now: Mapping[str, object] | None, was: Mapping[str, object] | None
) -> Change:
    shown = now if now is not None else was
    assert shown is not None
    return Change(
        kind=kind,
        ap_key=key,
        name=str(shown["name"]),
        address=str(shown["address"]),
        site_tag=str(shown["site_tag"]),
        before=str(was["group"]) if was is not None else "",
        after=str(now["group"]) if now is not None else "",
        reason=str(now["reason"]) if now is not None and now["group"] == NOT_CHECKED else "",
    )


def controller_checks(workdir: Path, controller: str) -> list[CheckCounts]:
    """The flash checks of `controller` in the history, the oldest first."""
    return [
        CheckCounts(s.name, s.folder, s.started, dict(s.verdicts))
        for s in history.list_runs(workdir)
        if is_flash_check(s) and s.controller == controller
    ]


@dataclass
class SinceLastCheck:
    """A flash check against the checks of its controller before it."""

    current: CheckCounts
    previous: CheckCounts | None  # None for the controller's first check
    changes: dict[str, int]  # from the previous check to this one, by kind (see CHANGES)
    trend: list[CheckCounts]  # the controller's checks up to this one, at most TREND_CHECKS


def since_last_check(workdir: Path, folder: str, controller: str) -> SinceLastCheck | None:
    """The flash check of the run folder `folder` in the light of its controller's earlier
    checks; None when the history does not hold the run or cannot be read now (a report that
    shows this must not fail for it)."""
    try:
        checks = controller_checks(workdir, controller)
        where = next(
            (i for i, c in enumerate(checks) if same_folder(workdir, c.folder, folder)), None
        )
        if where is None:
            return None
        current, previous = checks[where], checks[where - 1] if where else None
        changes = {kind: 0 for kind in CHANGES}
        if previous is not None:
            before, after = load_runs(workdir, [previous.name, current.name])
            changes = diff(before, after).counts()
    except (history.HistoryUnusable, UserError):
        return None
    return SinceLastCheck(current, previous, changes, checks[: where + 1][-TREND_CHECKS:])


def same_folder(workdir: Path, shown: str, folder: str) -> bool:
    """Whether `shown` (a run folder as the history shows it) is the folder `folder`."""
    path = shown if os.path.isabs(shown) else os.path.join(workdir, shown)
    return os.path.realpath(path) == os.path.realpath(folder)
