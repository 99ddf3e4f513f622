"""Fleet states drawn from a seed, and the recovery group the lab predicts for each."""

from __future__ import annotations

import dataclasses

import pytest

from airtrace.lab import Fault, LabSetup, build_fleet, recovery_group
from airtrace.lab import faults as f
from airtrace.lab.fleet.lab_setup import controller_setups
from airtrace.lab.fleet.scenarios import SCENARIO_BY_NAME, SCENARIOS, demo_setup


class TestBuildFleet:
    def test_same_setup_gives_same_fleet(self):
        assert build_fleet(LabSetup(aps=60, seed=9)) == build_fleet(LabSetup(aps=60, seed=9))
        assert build_fleet(LabSetup(aps=60, seed=9)) != build_fleet(LabSetup(aps=60, seed=10))

    @pytest.mark.parametrize("seed", range(40))
    def test_every_branch_occurs_and_matches_its_scenario(self, seed):
        fleet = build_fleet(LabSetup(aps=len(SCENARIOS), seed=seed))
        assert {ap.scenario for ap in fleet.aps} == set(SCENARIO_BY_NAME)
        for ap in build_fleet(LabSetup(aps=120, seed=seed)).aps:
            assert recovery_group(ap) == SCENARIO_BY_NAME[ap.scenario].group, ap

    def test_groups_one_to_four_and_none_all_occur(self):
        groups = {recovery_group(ap) for ap in build_fleet(LabSetup(aps=11, seed=1)).aps}
        assert groups == {1, 2, 3, 4, None}

    def test_another_states_seed_keeps_the_aps_and_their_models_and_changes_their_states(self):
        def identities(fleet):
            return [(ap.name, ap.serial, ap.ip, ap.site_tag, ap.model) for ap in fleet.aps]

        week_one = build_fleet(LabSetup(aps=30, seed=4, states_seed=1))
        week_two = build_fleet(LabSetup(aps=34, seed=4, states_seed=2))
        assert identities(week_two)[:30] == identities(week_one)  # the fleet grew by four
        pairs = zip(week_one.aps, week_two.aps[:30], strict=True)
        changed = [a.name for a, b in pairs if a.scenario != b.scenario]
        assert len(changed) > 10
        assert build_fleet(LabSetup(aps=30, seed=4, states_seed=1)) == week_one
        # Without it, the seed draws everything as it always did.
        assert build_fleet(LabSetup(aps=30, seed=4, states_seed=None)) == build_fleet(
            LabSetup(aps=30, seed=4)
        )

    def test_addresses_are_loopback_unique_and_follow_the_block(self):
        fleet = build_fleet(LabSetup(aps=600, block=2))
        addresses = [ap.ip for ap in fleet.aps]
        assert len(set(addresses)) == 600 and fleet.wlc.ip == "127.21.0.1"
        assert all(ip.startswith("127.22.") and not ip.endswith((".0", ".255")) for ip in addresses)
        assert len({ap.name for ap in fleet.aps}) == 600

    def test_faults_go_to_their_positions_without_changing_states(self):
        plain = build_fleet(LabSetup(aps=20, seed=4))
        faulty = build_fleet(LabSetup(aps=20, seed=4, faults={3: Fault(f.HANG)}))
        assert faulty.aps[3].fault == Fault(f.HANG)
        assert [dataclasses.replace(ap, fault=None) for ap in faulty.aps] == list(plain.aps)

    def test_demo_fleet_has_two_faulty_aps_in_a_safe_state(self):
        fleet = build_fleet(demo_setup())
        faulty = [ap for ap in fleet.aps if ap.fault]
        assert len(fleet.aps) == 40
        assert {ap.fault.kind for ap in faulty} == {f.CLOSED_PORT, f.REFUSED_LOGIN}
        assert all(recovery_group(ap) is None for ap in faulty)
        healthy_groups = {recovery_group(ap) for ap in fleet.aps if not ap.fault}
        assert healthy_groups == {1, 2, 3, 4, None}


def _ap(**state):
    base = build_fleet(LabSetup(aps=1)).aps[0]
    defaults = {
        "model": "C9130AXI-B",
        "primary_image": "17.12.4.212",  # exposed
        "backup_image": "17.12.4.213",  # safe
        "boot_partition": "part1",
        "integrity": ("Good",) * 6,
        "part2_free_mb": 50.0,
        "cnss_log": True,
    }
    return dataclasses.replace(base, **{**defaults, **state})


GROUP_CASES = [
    ({}, 1),
    ({"part2_free_mb": 90.0}, None),
    ({"part2_free_mb": 80.0}, None),
    ({"part2_free_mb": 79.9}, 1),
    ({"boot_partition": "part2"}, None),
    ({"primary_image": "17.12.4.213", "backup_image": "17.12.5.208"}, 3),
    ({"cnss_log": False, "backup_image": "17.9.5.47"}, 3),
    ({"cnss_log": False}, None),
    ({"primary_image": "17.9.5.47", "backup_image": "17.9.5.47"}, 3),
    ({"model": "C9166I-B"}, None),
    ({"model": "C9120AXI-B", "part2_free_mb": 19.9}, 2),
    ({"part2_free_mb": 20.0}, 1),
    ({"integrity": ("Good",) * 5 + ("Bad",), "part2_free_mb": 5.0}, 4),
]


@pytest.mark.parametrize(("state", "group"), GROUP_CASES, ids=[str(c[0]) for c in GROUP_CASES])
def test_recovery_group_follows_the_decision_order(state, group):
    assert recovery_group(_ap(**state)) == group


class TestLabSetup:
    def test_json_round_trip_keeps_everything(self):
        setup = LabSetup(
            aps=5,
            seed=3,
            faults={1: Fault(f.HANG, on="show boot", nth=2), 4: Fault(f.SLOW_OUTPUT, seconds=0.5)},
            wlc_fault=Fault(f.REFUSED_LOGIN),
            summary_layout="location-first",
            block=3,
        )
        assert LabSetup.from_json(setup.to_json()) == setup

    @pytest.mark.parametrize(
        ("kwargs", "message"),
        [
            ({"aps": -1}, "aps must be"),
            ({"aps": 2, "faults": {2: Fault(f.HANG)}}, "fault for AP position 2"),
            ({"block": 25}, "block must be"),
            ({"summary_layout": "wide"}, "unknown summary layout"),
        ],
    )
    def test_bad_setups_are_refused(self, kwargs, message):
        with pytest.raises(ValueError, match=message):
            LabSetup(**kwargs)

    def test_unknown_fault_kind_is_refused(self):
        with pytest.raises(ValueError, match="unknown fault kind 'explode'"):
            Fault("explode")


def test_controller_setups_share_no_address_ap_or_site():
    first = LabSetup(aps=30, seed=4, faults={2: Fault(f.HANG)})
    setups = controller_setups(first, 3)
    assert setups[0] is first and controller_setups(first, 1) == [first]
    fleets = [build_fleet(setup) for setup in setups]
    assert [fleet.wlc.name for fleet in fleets] == ["WLC-9800-1", "WLC-9800-2", "WLC-9800-3"]
    for taken in (
        [fleet.wlc.ip for fleet in fleets],
        [ap.ip for fleet in fleets for ap in fleet.aps],
        [ap.name for fleet in fleets for ap in fleet.aps],
    ):
        assert len(taken) == len(set(taken))
    tags = [{ap.site_tag for ap in fleet.aps} for fleet in fleets]
    assert not tags[0] & tags[1] and not tags[1] & tags[2]
    assert all(2 in setup.faults for setup in setups)  # --fault is per controller
    for count in (0, 26):
        with pytest.raises(ValueError, match="controllers must be from 1 to 25"):
            controller_setups(first, count)
