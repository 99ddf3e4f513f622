"""fuzz.driver: runs one harness under atheris (libFuzzer) with a structure-aware mutator.

A harness hands `fuzz` its name, a `check(data)` that raises when the module and its oracle
differ on one input, and a `mutate(data, rng)` that edits an input the way its surface is shaped
(lines, fields, keywords). Seeds come from fuzz/corpus/NAME; libFuzzer's own byte-level mutations
are mixed in. A failing input is saved as build/fuzz/NAME/crash-<sha1> (also when a sanitizer
stops the process), and libFuzzer's final statistics give the inputs per second.

    python -m fuzz.fuzz_NAME [-max_total_time=SECONDS] [build/fuzz/NAME/crash-...]

(run from the checkout's top folder, where the harnesses find the oracles in tests/oracles/).
"""

from __future__ import annotations

import contextlib
import io
import random
import sys
import tempfile
from collections.abc import Callable
from pathlib import Path

import atheris

from airtrace.cli.host.engine_loading import LogSink, load_engine

ROOT = Path(__file__).resolve().parents[1]

CORPUS = ROOT / "fuzz" / "corpus"
OUT = ROOT / "build" / "fuzz"


def scratch_folder() -> Path:
    """A temporary folder in memory where there is one: the harnesses write files per input."""
    shm = Path("/dev/shm")
    return Path(tempfile.mkdtemp(prefix="airtrace-fuzz-", dir=shm if shm.is_dir() else None))


def engine():
    """SweepCore, imported as the command line imports it, its folders in a scratch place."""
    base = scratch_folder()
    return load_engine(base, LogSink(base / "engine.log"))


def outcome(fn: Callable, *args) -> tuple:
    """What fn returned, or the exception it raised in comparable form, and what it printed."""
    printed = io.StringIO()
    try:
        with contextlib.redirect_stdout(printed):
            result = fn(*args)
    except Exception as e:
        result = (type(e), str(e))
    return result, printed.getvalue()


def text_of(data: bytes) -> str:
    """Any bytes as text; bytes that are not UTF-8 become lone surrogates."""
    return data.decode("utf-8", "surrogateescape")


def fuzz(
    name: str,
    check: Callable[[bytes], None],
    mutate: Callable[[bytes, random.Random], bytes],
    max_len: int = 8192,
) -> None:
    seeds_dir = CORPUS / name
    seeds = [p.read_bytes() for p in sorted(seeds_dir.iterdir()) if p.is_file()]
    work = OUT / name
    (work / "corpus").mkdir(parents=True, exist_ok=True)

    def custom_mutator(data: bytes, max_size: int, seed: int) -> bytes:
        rng = random.Random(seed)
        # Without coverage feedback libFuzzer keeps no seed in its corpus, so they come from here.
        if not data or rng.random() < 0.25:
            data = rng.choice(seeds)
        for _ in range(rng.randrange(1, 4)):
            data = mutate(data, rng) if rng.random() < 0.7 else atheris.Mutate(data, max_size)
        return data[:max_size]

    options = [
        f"-artifact_prefix={work}/",
        f"-max_len={max_len}",
        "-print_final_stats=1",
        "-timeout=60",
        "-rss_limit_mb=4096",
    ]
    args = [a for a in sys.argv[1:] if a.startswith("-")]
    inputs = [a for a in sys.argv[1:] if not a.startswith("-")]
    corpora = [] if inputs else [str(work / "corpus"), str(seeds_dir)]
    atheris.Setup(
        [sys.argv[0], *options, *args, *inputs, *corpora], check, custom_mutator=custom_mutator
    )
    atheris.Fuzz()


def edit_lines(data: bytes, rng: random.Random, snippets: list[bytes]) -> bytes:
    """One edit of a line-shaped input: a snippet put in, a span removed or repeated, lines
    swapped, or every line end changed."""
    edit = rng.randrange(5)
    at = rng.randrange(len(data) + 1)
    if edit == 0:
        return data[:at] + rng.choice(snippets) + data[at:]
    if edit == 1:
        return data[:at] + data[at + rng.randrange(1, 64) :]
    if edit == 2:
        return data[:at] + data[at : at + rng.randrange(1, 200)] + data[at:]
    if edit == 3:
        lines = data.split(b"\n")
        i, j = rng.randrange(len(lines)), rng.randrange(len(lines))
        lines[i], lines[j] = lines[j], lines[i]
        return b"\n".join(lines)
    return data.replace(b"\n", rng.choice(LINE_ENDS))


# Line boundaries of str.splitlines() and of text files, as UTF-8.
LINE_ENDS = [b"\n", b"\r\n", b"\r", b"\x0b", b"\x0c", b"\x1c", b"\xc2\x85", b"\xe2\x80\xa8"]
# Blanks that str.split() and strip() take for white space, and bytes that are not UTF-8.
AWKWARD = [b" ", b"\t", b"\xc2\xa0", b"\xe3\x80\x80", b"\xe2\x80\x83", b"\xff", b"\xe2\x82"]
