"""airtrace.lab.pytest_plugin: the lab for a pytest session.

Load it from the top conftest (`pytest_plugins = ["airtrace.lab.pytest_plugin"]`): the whole test
process then moves into the lab's private network namespace before any test runs (the same as
running pytest under `python -m airtrace.lab.process.netns --`), and tests get the `lab_factory`
fixture:

    def test_inventory(lab_factory):
        lab = lab_factory(LabSetup(aps=30, faults={2: Fault(HANG)}))

Labs started by the factory get address blocks of their own, so several can run at once; a
second request for the same setup gets the lab already running. They stop at the end of the
session, earlier when a test stops them (`lab.stop()`, or `with lab:`), or when every block is
held and a new lab needs one: then the lab asked for longest ago is stopped.
"""

from __future__ import annotations

import dataclasses
from collections.abc import Callable, Iterator
from typing import Any

import pytest

from .fleet.lab_setup import MAX_BLOCK, LabSetup
from .process.netns import enter_private_netns
from .process.runner import Lab, start_lab

# Blocks below this one are left to labs that tests start by hand (block 0 is the default).
FIRST_FACTORY_BLOCK = 10


def pytest_configure(config: pytest.Config) -> None:
    # A worker of pytest-xdist (it has `workerinput`) starts inside its parent's namespace.
    enter_private_netns(own=hasattr(config, "workerinput"))


@pytest.fixture(scope="session")
def lab_factory() -> Iterator[Callable[..., Lab]]:
    # A lab keeps no state between SSH sessions, so tests that ask for the same setup share one
    # lab: the blocks of addresses are few.
    running: dict[str, Lab] = {}

    def start(setup: LabSetup | None = None, **options: Any) -> Lab:
        key = dataclasses.replace(setup or LabSetup(), block=0).to_json() + repr(
            sorted(options.items())
        )
        lab = running.pop(key, None)
        if lab is None or not lab.running:
            lab = start_lab(
                dataclasses.replace(setup or LabSetup(), block=_free_block()), **options
            )
        running[key] = lab  # the dictionary's order is the order of last use
        return lab

    def _free_block() -> int:
        taken = {lab.setup.block for lab in running.values() if lab.running}
        free = [b for b in range(FIRST_FACTORY_BLOCK, MAX_BLOCK + 1) if b not in taken]
        if free:
            return free[0]
        # Every block is held: the lab that a test asked for longest ago gives its block up
        # (tests run one after the other, so it is the one least likely to be in use).
        oldest = next(key for key, lab in running.items() if lab.running)
        freed = running.pop(oldest)
        freed.stop()
        return freed.setup.block

    yield start
    for lab in running.values():
        lab.stop()
