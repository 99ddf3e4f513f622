"""WlcParse on a controller with 6000 APs against the same rules in plain Python.

Run after a build: PYTHONPATH=build/dev .venv/bin/python -m bench.wlc_parse_bench
Each parser and its baseline take turns over rounds in both orders; prints their median times and
the ratio to the plain Python baseline of the same run (target: at least 10 times faster). The
parsers must give the baseline's results: the exit code is 1 when they do not.
"""

import sys
import tempfile
from pathlib import Path

from airtrace.cli.host.engine_loading import LogSink, load_engine
from bench.contest import Contest, ratio_line
from tests.oracles import wlc_parse_reference as ref

AP_COUNT = 6000
MODELS = ["C9130AXI-B", "C9120AXI-B", "AIR-AP9166I-B", "C9136I-B", "AIR-CAP3702I-B-K9"]
TAGS = ["site-north", "site-south", "site-east", "default-site-tag"]


def ap_summary(count):
    """The controller's table as in tests/engine/controller/real_outputs/show_ap_summary_2.txt."""
    lines = [f"Number of APs: {count}", "", "CC = Country Code", "RD = Regulatory Domain", ""]
    lines.append(
        f"{'AP Name':<33}{'Slots':<6}{'AP Model':<21}{'Ethernet MAC':<15}{'Radio MAC':<15}"
        f"{'CC':<5}{'RD':<5}{'IP Address':<42}{'State':<13}Location"
    )
    lines.append("-" * 165)
    for i in range(count):
        mac = f"00{i // 65536:02x}.{i // 256 % 256:02x}{i % 256:02x}.0000"
        ip = f"10.{i // 65536}.{i // 256 % 256}.{i % 256}"
        lines.append(
            f"{f'BLD{i // 200:02d}-FL{i % 7}-AP{i:05d}':<33}{'2':<6}{MODELS[i % 5]:<21}{mac:<15}"
            f"{mac:<15}{'US':<5}{'-B':<5}{ip:<41}{'Registered':<13}{'default location':<32}"
        )
    return "\r\n".join(lines) + "\r\n"


def tag_summary(count):
    lines = [f"Number of APs: {count}", ""]
    lines.append(f"{'AP Name':<34}{'AP Mac':<17}{'Site Tag Name':<34}{'Policy Tag Name':<34}")
    lines.append("-" * 120)
    for i in range(count):
        mac = f"00{i // 65536:02x}.{i // 256 % 256:02x}{i % 256:02x}.0000"
        lines.append(
            f"{f'BLD{i // 200:02d}-FL{i % 7}-AP{i:05d}':<34}{mac:<17}{TAGS[i % 4]:<34}"
            f"{'default-policy-tag':<34}"
        )
    return "\r\n".join(lines) + "\r\n"


ROUNDS = 7
CALLS = 5  # a contender's turn: this many calls, timed together


def calls(fn):
    def turn():
        for _ in range(CALLS):
            fn()

    return turn


def main() -> int:
    base = Path(tempfile.mkdtemp(prefix="airtrace-bench-"))
    SweepCore = load_engine(base, LogSink(base / "engine.log"))
    parse = SweepCore.WlcParse
    summary, tags = ap_summary(AP_COUNT), tag_summary(AP_COUNT)

    contest = Contest()
    native_rows = [(r.ip, r.model, r.name) for r in parse.parse_ap_summary(summary)]
    contest.agree("parse_ap_summary", native_rows, ref.parse_ap_summary(summary))
    if len(native_rows) != AP_COUNT:
        contest.fail(f"parse_ap_summary: {len(native_rows)} rows of {AP_COUNT}")
    contest.agree(
        "parse_ap_names_from_tag_summary",
        parse.parse_ap_names_from_tag_summary(tags, "site-north"),
        ref.parse_ap_names_from_tag_summary(tags, "site-north"),
    )

    cases = [
        (
            "parse_ap_summary",
            lambda: parse.parse_ap_summary(summary),
            lambda: ref.parse_ap_summary(summary, SweepCore.ApRow),
        ),
        (
            "parse_ap_names_from_tag_summary",
            lambda: parse.parse_ap_names_from_tag_summary(tags, "site-north"),
            lambda: ref.parse_ap_names_from_tag_summary(tags, "site-north"),
        ),
    ]
    print(f"{AP_COUNT} APs ({len(summary)} and {len(tags)} characters of output)")
    print(f"medians of {ROUNDS} rounds, {CALLS} calls each")
    for name, native, baseline in cases:
        contest.run({f"{name} native": calls(native), f"{name} Python": calls(baseline)}, ROUNDS)
        native_s = contest.median(f"{name} native") / CALLS
        baseline_s = contest.median(f"{name} Python") / CALLS
        print(
            f"{name:<32} native {native_s * 1e3:7.2f} ms   plain Python {baseline_s * 1e3:7.2f} ms"
        )
        ratio = baseline_s / native_s
        print(ratio_line("  plain Python / native", ratio, ">= 10", ratio >= 10))
    return contest.exit_code()


if __name__ == "__main__":
    sys.exit(main())
