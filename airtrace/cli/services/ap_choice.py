"""airtrace.cli.services.ap_choice: which APs a command works on, one answer for every way of
naming them.

`--retry`, `--from-list` and `--ap` name APs without asking the controller (airtrace.cli.services
.ap_sources); otherwise the controller's inventory is fetched, each AP given its site tag from the
controller's tag summary, and narrowed by `--site-tag` and/or `--model-group` with the engine's
own filters. An empty inventory or selection ends the command with the list files as they were;
the chosen APs become the engine's current selection (confd/ap_ip_list.txt).
"""

from __future__ import annotations

from collections.abc import Callable, Sequence
from dataclasses import dataclass
from pathlib import Path
from typing import Any

from airtrace.errors import UserError
from airtrace.workspace.profiles import profile_name

from . import ap_sources
from .results import now_iso
from .selection import lists_kept_on_failure, require_inventory, require_selection
from .tag_summary import closest_tags, read_tag_summary, site_tags_by_ap

FLASH_CHECK_WORKFLOW = "AP Flash Checker"
TAGS_SHOWN = 5  # known tags named when none is close to an unknown one
# How the selection of a `--retry` run begins; the campaign reports tell retries by it.
RETRY_SELECTION = "retry of "


@dataclass(frozen=True)
class ApNaming:
    """How the user named the APs: one of `retry`, `from_list` and `names`, or `site_tag` and
    `model_group`, alone or together, or nothing (every AP of the inventory)."""

    retry: str | None = None
    from_list: str | None = None
    names: Sequence[str] = ()
    site_tag: str | None = None
    model_group: str | None = None


@dataclass
class ChosenAps:
    rows: list[Any]  # the engine's ApRows, in the order they are polled
    selection: str  # what was chosen, in words
    list_file: str  # the engine's selection file that now lists them


@dataclass
class Inventory:
    """The controller's APs, each carrying its site tag, and the tags the controller knows."""

    rows: list[Any]
    tags: dict[str, str]  # AP name -> site tag, from the controller's tag summary


def fetch_inventory(module: Any, engine_of: Callable[[], Any], flash_check: bool) -> list[Any]:
    """The controller's APs with their site tags (only the flash check's models with
    `flash_check`); an empty list ends the command with the list files as they were."""
    confd = Path(module.CONFD)
    with lists_kept_on_failure(confd):
        engine = engine_of()
        inventory = _fetched(engine, flash_check)
    _keep_full_inventory(confd, engine, inventory.rows, flash_check)
    return inventory.rows


def _fetched(engine: Any, flash_check: bool) -> Inventory:
    if flash_check:
        engine.workflow = FLASH_CHECK_WORKFLOW
    rows = require_inventory(engine.fetch_full_ap_list(), flash_check)
    tags = site_tags_by_ap(read_tag_summary(engine))
    for row in rows:
        row.site_tag = tags.get(row.name, "")
    return Inventory(rows, tags)


def _keep_full_inventory(confd: Path, engine: Any, rows: list[Any], narrowed: bool) -> None:
    """Keep the whole list for `--ap`; a list narrowed to the flash check's models is not."""
    if narrowed:
        return
    run = {"controller": engine.ini.get("WLC", "wlc_ip"), "fetched": now_iso()}
    listed = [ap_sources.ListedAp(row.ip, row.model, row.name, row.site_tag) for row in rows]
    ap_sources.save_full_inventory(confd, run, listed)


def _narrowed(engine: Any, inventory: Inventory, naming: ApNaming) -> tuple[list[Any], str]:
    """Narrow the inventory as the host does: (rows, what was selected, in words). A site tag and
    a model group together choose the APs of that tag in that group."""
    rows, total = inventory.rows, len(inventory.rows)
    said = []
    if naming.site_tag is not None:
        rows, total = _with_site_tag(engine, inventory, naming.site_tag)
        said.append(f"carry site tag {naming.site_tag}")
    if naming.model_group is not None:
        rows = engine.filter_by_model_group(rows, naming.model_group)
        said.append(f"in model group {naming.model_group}")
    if not said:
        return rows, f"all {len(rows)} APs"
    return require_selection(rows, f"{len(rows)} of {total} APs {' and are '.join(said)}")


def _with_site_tag(engine: Any, inventory: Inventory, tag: str) -> tuple[list[Any], int]:
    """The engine's selection by site tag, held to the APs whose tag is exactly `tag`: the
    engine takes every line of the tag summary that holds the text, so "HQ" would also pick
    the APs of "HQ-FLOOR2" and an AP named "HQ-AP1". An unknown tag names the closest known."""
    known = list(dict.fromkeys(inventory.tags.values()))
    try:
        chosen, total = engine.filter_by_site_tag(inventory.rows, tag)
    except ValueError as error:
        if tag in known:
            raise
        raise UserError(f"{error}{_known_tags_hint(tag, known)}") from None
    exact = []
    for row in chosen:
        own = inventory.tags.get(row.name)
        if own is None or own == tag:
            exact.append(row)
        else:
            row.site_tag = own  # the engine gave it the asked tag
    if not exact and tag not in known:
        # in the engine's words for a tag no line holds
        raise UserError(f"'{tag}' Site Tag Name Does not exists{_known_tags_hint(tag, known)}")
    return exact, total


def _known_tags_hint(tag: str, known: list[str]) -> str:
    near = closest_tags(tag, known)
    if near:
        return f"; closest known site tags: {', '.join(near)}"
    if known:
        more = ", ..." if len(known) > TAGS_SHOWN else ""
        shown = ", ".join(known[:TAGS_SHOWN])
        return f"; known site tags: {shown}{more} (airtrace select --list-tags lists them)"
    return ""


def _listed(naming: ApNaming, confd: Path) -> tuple[list[ap_sources.ListedAp], str] | None:
    """The APs named without the controller, and the selection in words; None for none."""
    if naming.retry:
        listed, total = ap_sources.retry(Path(naming.retry), profile_name(confd.parent))
        return listed, f"{RETRY_SELECTION}{naming.retry}: {len(listed)} of its {total} APs"
    if naming.from_list:
        listed = ap_sources.from_list(Path(naming.from_list), confd)
        return listed, f"{len(listed)} APs listed in {naming.from_list}"
    if naming.names:
        listed = ap_sources.named(list(naming.names), confd)
        return listed, f"{len(listed)} APs named on the command line"
    return None


def choose_aps(
    module: Any,
    engine_of: Callable[[], Any],
    naming: ApNaming,
    flash_check: bool,
    left_out: Callable[[Any], None] | None = None,
) -> ChosenAps:
    """The APs named by `naming`, written as the engine's current selection. The engine is
    asked for (`engine_of`, which makes the run folder) only once the named APs are known.

    With `left_out`, the controller's rows whose address is no AP's, or that repeat an address,
    are left out and each is handed to it (a poll must not run twice on one AP); without it, the
    controller's selection is kept as the engine made it."""
    confd = Path(module.CONFD)
    listed = _listed(naming, confd)
    if listed is not None:
        aps, selection = listed
        ApRow = module.ApRow
        rows = [ApRow(ip=a.ip, model=a.model, name=a.name, site_tag=a.site_tag) for a in aps]
        return ChosenAps(rows, selection, engine_of().write_filtered_ap_list(rows))
    with lists_kept_on_failure(confd):
        engine = engine_of()
        inventory = _fetched(engine, flash_check)
        everything = list(inventory.rows)
        rows, selection = _narrowed(engine, inventory, naming)
        if left_out is not None:
            rows, dropped = ap_sources.sorted_out(rows, lambda row: str(row.ip))
            for row in dropped:
                left_out(row)
        chosen = ChosenAps(rows, selection, engine.write_filtered_ap_list(rows))
    _keep_full_inventory(confd, engine, everything, flash_check)
    return chosen
