"""fuzz/fuzz_results_file.py: the host's reading of a run's results.json (--retry, analyze).

Any bytes as results.json: the reader either gives the records the oracle
(tests/oracles/host_lists.py) gives, or refuses the file with a ValueError that names it, in one
line; no other error escapes.
"""

import random

import atheris

from fuzz import driver

with atheris.instrument_imports():
    from airtrace.cli.services.results import JSON_FILE, read_results
    from tests.oracles.host_lists import results_accepted

FOLDER = driver.scratch_folder()
PATH = FOLDER / JSON_FILE


def check(data: bytes) -> None:
    PATH.write_bytes(data)
    expected = results_accepted(data)
    try:
        _, records = read_results(FOLDER)
    except ValueError as refusal:
        said = str(refusal)
        if expected is not None:
            raise AssertionError(f"refused a file the oracle takes: {said!a}") from None
        if not said.startswith(f"{PATH} ") or len(said.splitlines()) != 1:
            raise AssertionError(f"the refusal is not one line naming the file: {said!a}") from None
        return
    if expected is None:
        raise AssertionError("took a file the oracle refuses")
    got = [{k: getattr(r, k) for k in ("name", "address", "model", "site_tag")} for r in records]
    if got != expected:
        raise AssertionError(f"records differ: {got!a} != {expected!a}")


SNIPPETS = [
    b'{"run": {"folder": "f", "controller": "", "command": "", "started": ""}, "aps": []}',
    b'{"name": "AP-1", "address": "10.0.0.1", "model": "C9130AXI-B"}',
    b'"status": "failed"',
    b"[]",
    b"{}",
    b"null",
    b"1",
    b'"\\u0000"',
    b'"\\ud800"',
    b"[" * 64,
    b",",
    b":",
    b"\xff",
    *driver.AWKWARD,
]


def mutate(data: bytes, rng: random.Random) -> bytes:
    at = rng.randrange(len(data) + 1)
    end = min(len(data), at + rng.randrange(8))
    return data[:at] + rng.choice(SNIPPETS) + data[end:]


if __name__ == "__main__":
    driver.fuzz("results_file", check, mutate, max_len=2048)
