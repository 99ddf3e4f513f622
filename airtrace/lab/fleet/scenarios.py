"""airtrace.lab.fleet.scenarios: drawing a fleet's AP states from a seed.

Each scenario is a family of AP states that takes one branch of the flash analysis's decision
order. A fleet of at least as many APs as there are scenarios holds every scenario at least once;
the rest are drawn by weight. The same setup always gives the same fleet. The demo's fleet is
one such draw, with two of its APs given faults.
"""

from __future__ import annotations

import random
from collections.abc import Callable
from dataclasses import dataclass
from typing import Any

from . import catalogue as cat
from .faults import CLOSED_PORT, REFUSED_LOGIN, Fault
from .groups import ARCHIVE_DOWNLOAD, DEVSHELL, INTEGRITY_FAILED, PARTITION_SWAP
from .lab_setup import LabSetup
from .profiles import ApProfile, Fleet, WlcProfile

GOOD = ("Good",) * len(cat.INTEGRITY_ITEMS)
NOT_CRITICAL_MB = cat.FLASH_LOW_MB + cat.FLASH_ENOUGH_MB
ANY_MB = cat.FLASH_CRITICAL_MB + NOT_CRITICAL_MB
ALL_IMAGES = tuple(cat.IMAGES)
DEMO_APS = 40
DEMO_SEED = 7


@dataclass(frozen=True)
class Scenario:
    name: str
    group: int | None  # the recovery group every state of this family falls in
    weight: int
    draw: Callable[[random.Random], dict[str, Any]]


def _one_bad(rng: random.Random) -> tuple[str, ...]:
    bad = rng.randrange(len(GOOD))
    return tuple("Bad" if i == bad else "Good" for i in range(len(GOOD)))


def _state(rng: random.Random, **fixed: Any) -> dict[str, Any]:
    """A state with every field not given drawn freely (those choices never change the group)."""
    state = {
        "model": rng.choice(cat.FLASH_ALLOWED_MODELS),
        "primary_image": rng.choice(ALL_IMAGES),
        "backup_image": rng.choice(ALL_IMAGES),
        "boot_partition": rng.choice(("part1", "part2")),
        "integrity": GOOD,
        "part2_free_mb": rng.choice(NOT_CRITICAL_MB),
        "cnss_log": rng.random() < 0.5,
    }
    state.update(fixed)
    return state


SCENARIOS = (
    Scenario(
        "integrity_failed",
        INTEGRITY_FAILED,
        1,
        lambda r: _state(r, integrity=_one_bad(r), part2_free_mb=r.choice(ANY_MB)),
    ),
    Scenario(
        "flash_critical",
        DEVSHELL,
        1,
        lambda r: _state(
            r, model=r.choice(tuple(cat.MODELS)), part2_free_mb=r.choice(cat.FLASH_CRITICAL_MB)
        ),
    ),
    Scenario(
        "partition_swap",
        PARTITION_SWAP,
        1,
        lambda r: _state(
            r,
            cnss_log=True,
            primary_image=r.choice(cat.BUGGY_PRIMARY),
            boot_partition="part1",
            part2_free_mb=r.choice(cat.FLASH_LOW_MB),
        ),
    ),
    Scenario(
        "exposed_enough_flash",
        None,
        1,
        lambda r: _state(
            r,
            cnss_log=True,
            primary_image=r.choice(cat.BUGGY_PRIMARY),
            boot_partition="part1",
            part2_free_mb=r.choice(cat.FLASH_ENOUGH_MB),
        ),
    ),
    Scenario(
        "exposed_booted_part2",
        None,
        1,
        lambda r: _state(
            r, cnss_log=True, primary_image=r.choice(cat.BUGGY_PRIMARY), boot_partition="part2"
        ),
    ),
    Scenario(
        "buggy_backup",
        ARCHIVE_DOWNLOAD,
        1,
        lambda r: _state(
            r,
            cnss_log=True,
            primary_image=r.choice(cat.SAFE_PRIMARY),
            backup_image=r.choice(cat.BUGGY_BACKUP),
        ),
    ),
    Scenario(
        "buggy_backup_no_cnss",
        ARCHIVE_DOWNLOAD,
        1,
        lambda r: _state(r, cnss_log=False, backup_image=r.choice(cat.BUGGY_BACKUP)),
    ),
    Scenario(
        "safe",
        None,
        4,
        lambda r: _state(
            r, primary_image=r.choice(cat.SAFE_PRIMARY), backup_image=r.choice(cat.SAFE_BACKUP)
        ),
    ),
    Scenario(
        "no_cnss_safe_backup",
        None,
        1,
        lambda r: _state(
            r,
            cnss_log=False,
            primary_image=r.choice(cat.BUGGY_PRIMARY),
            backup_image=r.choice(cat.SAFE_BACKUP),
        ),
    ),
    Scenario(
        "model_not_allowed",
        None,
        1,
        lambda r: _state(
            r,
            model=r.choice(cat.FLASH_POLLED_NOT_ALLOWED_MODELS),
            cnss_log=True,
            primary_image=r.choice(cat.BUGGY_PRIMARY),
            backup_image=r.choice(cat.BUGGY_BACKUP),
            boot_partition="part1",
            part2_free_mb=r.choice(cat.FLASH_LOW_MB),
        ),
    ),
    Scenario("other_model", None, 1, lambda r: _state(r, model=r.choice(cat.OTHER_MODELS))),
)
SCENARIO_BY_NAME = {s.name: s for s in SCENARIOS}


def scenario_plan(count: int, rng: random.Random) -> list[Scenario]:
    """`count` scenarios in fleet order: each one at least once when the fleet is big enough."""
    plan = list(SCENARIOS)
    if count < len(plan):
        rng.shuffle(plan)
        return plan[:count]
    plan += rng.choices(SCENARIOS, weights=[s.weight for s in SCENARIOS], k=count - len(plan))
    rng.shuffle(plan)
    return plan


# The kinds of AP model, and which scenarios an AP of each kind can be in: a scenario draws its
# model from one kind (flash_critical from any).
_MODEL_KINDS = {
    "allowed": cat.FLASH_ALLOWED_MODELS,
    "not_allowed": cat.FLASH_POLLED_NOT_ALLOWED_MODELS,
    "other": cat.OTHER_MODELS,
}
_KIND_OF_SCENARIO = {"model_not_allowed": "not_allowed", "other_model": "other"}
_ANY_KIND = "flash_critical"


def _fits(scenario: Scenario, kind: str) -> bool:
    return scenario.name == _ANY_KIND or _KIND_OF_SCENARIO.get(scenario.name, "allowed") == kind


def _own_model(rng: random.Random) -> tuple[str, str]:
    """An AP's model kind and model, drawn from the fleet's seed (as its name is) in the
    proportions the scenarios' weights give them."""
    total = sum(s.weight for s in SCENARIOS)
    shares = {kind: sum(s.weight for s in SCENARIOS if _fits(s, kind)) for kind in _MODEL_KINDS}
    point, kind = rng.random() * total, "allowed"
    for candidate in ("other", "not_allowed"):
        if point < shares[candidate]:
            kind = candidate
            break
        point -= shares[candidate]
    models = {k: rng.choice(pids) for k, pids in _MODEL_KINDS.items()}  # always all: see below
    return kind, models[kind]


def _state_of_model(
    rng: random.Random, states: random.Random, planned: Scenario
) -> tuple[Scenario, dict[str, Any]]:
    """With a states seed: the AP keeps its own model from week to week, and its state is the
    planned one where it fits that model, else one drawn with the states seed among those that
    fit. The fleet's seed draws the same numbers for every AP, so a larger fleet keeps the models
    of the smaller one."""
    kind, model = _own_model(rng)
    scenario = planned
    if not _fits(planned, kind):
        fitting = [s for s in SCENARIOS if _fits(s, kind)]
        scenario = states.choices(fitting, weights=[s.weight for s in fitting])[0]
    return scenario, {**scenario.draw(states), "model": model}


def _serial(rng: random.Random) -> str:
    letters = "".join(rng.choice("ABCDEFGHJKLMNPQRSTUVWXYZ") for _ in range(4))
    return f"FJC{rng.randrange(2200, 2899)}{letters}"


def build_fleet(setup: LabSetup) -> Fleet:
    # Without a states seed one generator draws each AP's site, serial number, location and
    # state, in this order: the same seed gives the same fleet as it always has.
    rng = random.Random(setup.seed)
    states = rng if setup.states_seed is None else random.Random(setup.states_seed)
    aps = []
    sites = setup.sites or cat.SITES
    for position, planned in enumerate(scenario_plan(setup.aps, states)):
        site_tag, prefix = rng.choice(sites)
        serial, location = _serial(rng), rng.choice(cat.LOCATIONS)  # before the state: see above
        if setup.states_seed is None:
            scenario, state = planned, planned.draw(states)
        else:
            scenario, state = _state_of_model(rng, states, planned)
        aps.append(
            ApProfile(
                position=position,
                name=f"{prefix}-AP{position + 1:04d}",
                ip=setup.ap_address(position),
                serial=serial,
                ethernet_mac=f"a4b2.39{position >> 16:02x}.{position & 0xFFFF:04x}",
                radio_mac=f"a4b2.3a{position >> 16:02x}.{position & 0xFFFF:04x}",
                site_tag=site_tag,
                location=location,
                scenario=scenario.name,
                fault=setup.faults.get(position),
                **state,
            )
        )
    wlc = WlcProfile(name=setup.wlc_name, ip=setup.wlc_address, fault=setup.wlc_fault)
    return Fleet(wlc=wlc, aps=tuple(aps))


def demo_setup() -> LabSetup:
    """The demo fleet; its two faults (a closed port, a refused login) hit APs in a safe state."""
    healthy = build_fleet(LabSetup(aps=DEMO_APS, seed=DEMO_SEED))
    safe = [ap.position for ap in healthy.aps if ap.scenario == "safe"]
    faults = {safe[0]: Fault(CLOSED_PORT), safe[1]: Fault(REFUSED_LOGIN)}
    return LabSetup(aps=DEMO_APS, seed=DEMO_SEED, faults=faults)
