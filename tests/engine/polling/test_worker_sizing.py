"""compute_max_workers: the poller's worker count for a number of APs."""

import pytest

from tests.public_surface import SWEEP_SURFACE, annotations

WORKER_TABLE = [
    (-5, 1),
    (0, 1),
    (1, 1),
    (49, 49),
    (50, 25),
    (99, 50),
    (100, 25),
    (101, 26),
    (499, 125),
    (500, 50),
    (501, 51),
    (1000, 100),
    (5000, 500),
    (12.9, 12),
    (True, 1),
    (-(2**70), 1),
]


@pytest.mark.parametrize(("count", "workers"), WORKER_TABLE)
def test_compute_max_workers_table(sweep, count, workers):
    result = sweep.compute_max_workers(count)
    assert result == workers
    assert type(result) is int


# Beyond 2**53 the count is divided as the runtime's true division does, in floating point: the
# last two are not the exact ceilings (115292150460684699 and 10000000000000000001).
LARGE_COUNTS = [
    (2**53 - 1, 900719925474100),
    (2**53, 900719925474100),
    (2**53 + 1, 900719925474100),
    (2**60 + 7, 115292150460684704),
    (10**20 + 3, 10000000000000000000),
]


@pytest.mark.parametrize(("count", "workers"), LARGE_COUNTS)
def test_compute_max_workers_large_counts_divide_as_the_runtime_does(sweep, count, workers):
    assert sweep.compute_max_workers(count) == workers


def test_compute_max_workers_beyond_the_float_range_raises_overflow(sweep):
    with pytest.raises(OverflowError):
        sweep.compute_max_workers(10**400)


@pytest.mark.parametrize("count", ["10", None, [3]])
def test_compute_max_workers_rejects_what_is_no_number(sweep, count):
    with pytest.raises(TypeError, match="argument 'ap_filtered_cnt' must be int"):
        sweep.compute_max_workers(count)


def test_compute_max_workers_signature(sweep):
    fn = sweep.compute_max_workers
    assert fn.__annotations__ == annotations(SWEEP_SURFACE["compute_max_workers"])
    assert fn(ap_filtered_cnt=60) == 30
