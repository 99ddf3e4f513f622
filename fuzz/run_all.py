"""fuzz/run_all.py: every harness in turn for the given seconds each (make fuzz).

Prints the inputs per second of each harness; a harness that finds a difference or a fault shows
the end of its output (where libFuzzer names the saved input) and fails the run.

    python -m fuzz.run_all [--seconds N] [NAME ...]
"""

import argparse
import re
import subprocess
import sys
from pathlib import Path

FUZZ = Path(__file__).resolve().parent
HARNESSES = [
    "wlc_parse",
    "config_store",
    "config_values",
    "secrets",
    "log_analysis",
    "known_hosts",
    "results_file",
    "ap_list",
]


def stat(output: str, name: str) -> int:
    found = re.search(rf"^stat::{name}:\s*(\d+)", output, re.MULTILINE)
    return int(found.group(1)) if found else 0


def run(name: str, seconds: int) -> bool:
    log = FUZZ.parent / "build" / "fuzz" / name / "output.txt"
    log.parent.mkdir(parents=True, exist_ok=True)
    command = [sys.executable, "-m", f"fuzz.fuzz_{name}", f"-max_total_time={seconds}"]
    try:
        # From the checkout's top folder, where `fuzz` and `tests.oracles` import.
        done = subprocess.run(
            command, cwd=FUZZ.parent, capture_output=True, timeout=seconds * 2 + 300
        )
        output, status = done.stdout + done.stderr, done.returncode
    except subprocess.TimeoutExpired as e:
        output, status = (e.stdout or b"") + (e.stderr or b""), "timed out"
    text = output.decode(errors="replace")
    log.write_text(text)
    inputs, rate = stat(text, "number_of_executed_units"), stat(text, "average_exec_per_sec")
    print(f"{name:14} {inputs:10d} inputs  {rate:7d} inputs/s", flush=True)
    if status != 0:
        print(f"{name}: failed ({status}); from {log}:")
        print("\n".join(what_failed(text)))
        return False
    return True


# libFuzzer's lines that say what went wrong and with which input (the input itself in base64
# when it is short), and the Python traceback of a failed check: enough to reproduce a failure
# from CI's log, where the saved input is gone.
TELLING = re.compile(
    r"^(==\d+== ?ERROR|ERROR:|ALARM:|SUMMARY:|Base64:|artifact_prefix=|Traceback|  File |\w+Error)"
)


def what_failed(text: str) -> list[str]:
    lines = text.splitlines()
    telling = [line for line in lines if TELLING.match(line)]
    return (telling or lines)[-60:]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("names", nargs="*", default=HARNESSES, metavar="NAME")
    args = parser.parse_args()
    print(f"fuzzing each surface for {args.seconds} s")
    failed = [name for name in args.names if not run(name, args.seconds)]
    print(f"fuzz: {len(args.names) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
