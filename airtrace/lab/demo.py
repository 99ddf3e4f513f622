"""airtrace.lab.demo: the fleet of the demo: about 40 APs in mixed states, two of them faulty."""

from __future__ import annotations

from . import faults as f
from .faults import Fault
from .lab_setup import LabSetup
from .scenarios import build_fleet

DEMO_APS = 40
DEMO_SEED = 7


def demo_setup() -> LabSetup:
    """The demo fleet; its two faults (a closed port, a refused login) hit APs in a safe state."""
    healthy = build_fleet(LabSetup(aps=DEMO_APS, seed=DEMO_SEED))
    safe = [ap.position for ap in healthy.aps if ap.scenario == "safe"]
    faults = {safe[0]: Fault(f.CLOSED_PORT), safe[1]: Fault(f.REFUSED_LOGIN)}
    return LabSetup(aps=DEMO_APS, seed=DEMO_SEED, faults=faults)
