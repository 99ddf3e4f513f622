"""The lab of the command-line tests: twelve APs, one of them behind a closed SSH port."""

import pytest

from airtrace.lab import Fault, LabSetup
from airtrace.lab import faults as f

CLI_LAB = LabSetup(aps=12, seed=4, faults={3: Fault(f.CLOSED_PORT)})


@pytest.fixture(scope="module")
def cli_lab(lab_factory):
    return lab_factory(CLI_LAB)
