"""Resident memory over many rounds of the controller parsers, the configuration store's round
trip and analyze_logs: a reference count or buffer that one round keeps shows as growth.

Each round parses a 2000-AP summary and tag summary with all four WlcParse parsers, scrambles and
unscrambles secrets, opens a configuration store, sets secrets, saves and opens it again, and
analyses a run folder of 20 logs of 40 KB. Prints the resident memory after the warm-up rounds
(the baseline), at each quarter and at the end, and the end against the baseline (target: at
most 1.05, no growth between the quarters).

    PYTHONPATH=build/dev .venv/bin/python -m bench.memory_bench [--rounds N]
"""

import argparse
import contextlib
import io
import os
import resource
import shutil
import tempfile
from pathlib import Path

import BootAudit

from airtrace.cli.host.engine_loading import LogSink, load_engine
from bench.wlc_parse_bench import ap_summary, tag_summary
from tests.oracles import bootaudit_logs

AP_COUNT = 2000
LOGS = 20
WARM_UP = 10


def resident_mb() -> float:
    """The process' resident memory now (its peak where /proc is not there)."""
    try:
        with open("/proc/self/statm") as statm:
            pages = int(statm.read().split()[1])
        return pages * os.sysconf("SC_PAGE_SIZE") / 2**20
    except OSError:
        return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=1000)
    args = parser.parse_args()

    root = Path(tempfile.mkdtemp(prefix="memory-bench-"))
    try:
        SweepCore = load_engine(root, LogSink(root / "engine.log"))
        parse = SweepCore.WlcParse
        summary, tags = ap_summary(AP_COUNT), tag_summary(AP_COUNT)
        config = str(root / "confd" / "config.ini")
        folder = str(root / "RUN1")
        bootaudit_logs.make_run_folder(folder, LOGS, size=40_000, seed=1)

        def one_round(i: int) -> None:
            rows = parse.parse_ap_summary(summary)
            names = parse.parse_ap_names_from_tag_summary(tags, "site-north")
            assert len(rows) == AP_COUNT and len(names) == AP_COUNT // 4
            assert parse.parse_total_ap_cnt_from_tag_summary(tags) == AP_COUNT
            parse.wlc_hostname_from_uptime(summary)

            secret = f"p\u00e4ssword-{i}" * 20
            assert SweepCore.decrypt_value(SweepCore.encrypt_value(secret)) == secret
            store = SweepCore.IniStore(config)
            store.set("AP", "ap_pasw", secret)
            store.bulk_set("FTP", {"ftp_user": f"user{i}", "ftp_pasw": secret})
            store.save()
            assert SweepCore.IniStore(config).get("FTP", "ftp_pasw") == secret

            with contextlib.redirect_stdout(io.StringIO()):
                records, report = BootAudit.analyze_logs(folder)
            os.remove(report)
            assert records

        for i in range(WARM_UP):
            one_round(i)
        baseline = resident_mb()
        print(f"{args.rounds} rounds after {WARM_UP} to warm up")
        print(f"resident after warm-up    {baseline:8.1f} MB   (baseline)")
        quarters = []
        for i in range(args.rounds):
            one_round(WARM_UP + i)
            if (i + 1) % max(1, args.rounds // 4) == 0 and len(quarters) < 4:
                quarters.append(resident_mb())
                print(f"resident after {i + 1:5d}     {quarters[-1]:8.1f} MB")
        end = resident_mb()
        print(f"resident at the end       {end:8.1f} MB")
        print(f"end / baseline            {end / baseline:8.3f} x   (target <= 1.05)")
        if len(quarters) >= 2:
            print(f"growth, first to last quarter {quarters[-1] - quarters[0]:+.1f} MB")
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
