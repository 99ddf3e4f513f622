"""airtrace.cli.services.ap_choice: which APs a command works on, one answer for every way of
naming them.

`--retry`, `--from-list` and `--ap` name APs without asking the controller (airtrace.cli.services
.ap_sources); otherwise the controller's inventory is fetched and narrowed by `--site-tag` or
`--model-group` with the engine's own filters. An empty inventory or selection ends the command
with the list files as they were; the chosen APs become the engine's current selection
(confd/ap_ip_list.txt).
"""

from __future__ import annotations

from collections.abc import Callable, Sequence
from dataclasses import dataclass
from pathlib import Path
from typing import Any

from . import ap_sources
from .selection import lists_kept_on_failure, require_inventory, require_selection

FLASH_CHECK_WORKFLOW = "AP Flash Checker"


@dataclass(frozen=True)
class ApNaming:
    """How the user named the APs; at most one of these is given."""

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


def fetch_inventory(module: Any, engine_of: Callable[[], Any], flash_check: bool) -> list[Any]:
    """The controller's APs (only the flash check's models with `flash_check`); an empty list
    ends the command with the list files as they were."""
    with lists_kept_on_failure(Path(module.CONFD)):
        return _fetched(engine_of(), flash_check)


def _fetched(engine: Any, flash_check: bool) -> list[Any]:
    if flash_check:
        engine.workflow = FLASH_CHECK_WORKFLOW
    return require_inventory(engine.fetch_full_ap_list(), flash_check)


def _narrowed(engine: Any, rows: list[Any], naming: ApNaming) -> tuple[list[Any], str]:
    """Narrow the inventory as the host does: (rows, what was selected, in words)."""
    if naming.site_tag is not None:
        chosen, total = engine.filter_by_site_tag(rows, naming.site_tag)
        summary = f"{len(chosen)} of {total} APs carry site tag {naming.site_tag}"
        return require_selection(chosen, summary)
    if naming.model_group is not None:
        chosen = engine.filter_by_model_group(rows, naming.model_group)
        summary = f"{len(chosen)} of {len(rows)} APs in model group {naming.model_group}"
        return require_selection(chosen, summary)
    return rows, f"all {len(rows)} APs"


def _listed(naming: ApNaming, confd: Path) -> tuple[list[ap_sources.ListedAp], str] | None:
    """The APs named without the controller, and the selection in words; None for none."""
    if naming.retry:
        listed, total = ap_sources.retry(Path(naming.retry))
        return listed, f"retry of {naming.retry}: {len(listed)} of its {total} APs"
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
        rows, selection = _narrowed(engine, _fetched(engine, flash_check), naming)
        if left_out is not None:
            rows, dropped = ap_sources.sorted_out(rows, lambda row: str(row.ip))
            for row in dropped:
                left_out(row)
        return ChosenAps(rows, selection, engine.write_filtered_ap_list(rows))
