"""The AP poller against the lab: 500 APs with the flash-check command list.

The engine's run_ap_poller is timed against a baseline that does the same session steps (the SSH
port probe, the login, privileged mode, paging off, the two identifying commands, the five
flash-check commands, the logout) with plain netmiko sessions on a ThreadPoolExecutor of the same
size, writing one log file per AP: the least a user could write. Both poll the same lab, taking
turns over --rounds rounds in both orders (baseline first in the first round unless
--engine-first). Each run is a process of its own, as a poll of the command line is, so that what
one run leaves in a process (its heap, its garbage, threads winding down) never lands on the
next; a run's time starts once its process has loaded the engine and read the AP list, and ends
when what the run left behind (its threads, its garbage) is cleared. The figures are the ratios
of their median wall times and of their median CPU seconds of the run's process, all threads,
per AP (target: at most 1.05 each). The lab's own CPU seconds during each run are printed beside
them, to show where the time goes. Every AP of every run must succeed: the exit code is 1 when
one did not.

    python -m bench.poll_lab [--aps 500] [--rounds 4] [--engine-first]
"""

from __future__ import annotations

import argparse
import contextlib
import functools
import gc
import io
import json
import resource
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from airtrace.lab import LabSetup, enter_private_netns, start_lab  # noqa: E402

enter_private_netns()  # before any thread

from netmiko import ConnectHandler  # noqa: E402

from airtrace.cli.host.engine_loading import LogSink, load_engine  # noqa: E402
from airtrace.cli.services.command_lists import FLASH_CHECK_COMMANDS  # noqa: E402
from airtrace.lab.process.config_ini import write_config_ini  # noqa: E402
from bench.contest import Contest, ratio_line  # noqa: E402


def baseline_poll(logins, rows, workers: int, out: Path, prefixes) -> list[str]:
    def poll(row) -> str:
        try:
            return poll_one(row)
        except Exception as error:  # one AP's failure is counted, as the engine counts it
            return f"Fail: {error}"

    def poll_one(row) -> str:
        # The engine probes the SSH port before it logs in, so the baseline does too: the lab
        # answers each probe, and its work there is the same for both.
        probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            probe.settimeout(5)
            probe.connect_ex((row.ip, 22))
        finally:
            probe.close()
        conn = ConnectHandler(
            device_type="cisco_xe"
            if any(p in row.model.upper() for p in prefixes)
            else "cisco_ios",
            host=row.ip,
            username=logins.ap_user,
            password=logins.ap_pasw,
            secret=logins.ap_enable,
            timeout=60,
            conn_timeout=30,
            banner_timeout=30,
            auth_timeout=30,
            fast_cli=False,
        )
        conn.enable()
        conn.send_command("terminal length 0", read_timeout=30)
        text = [conn.send_command("show inventory", read_timeout=120)]
        text.append(conn.send_command("show version", read_timeout=120))
        for command in FLASH_CHECK_COMMANDS:
            text.append(f"\n<cmd string='{command}'>\n\t{command}\n")
            text.append(conn.send_command(command, read_timeout=180) + "\n")
        (out / f"AP_{row.name}.log").write_text("".join(text), encoding="utf-8")
        conn.disconnect()
        return "Success"

    with ThreadPoolExecutor(max_workers=workers) as pool:
        return list(pool.map(poll, rows, timeout=3600))


TARGET = 1.05  # the engine's most over the baseline, in wall time and in client CPU


def per_ap_ms(seconds: float, aps: int) -> float:
    return 1000 * seconds / max(aps, 1)


def cpu_seconds() -> float:
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def clear_up_after(threads_before: set[threading.Thread]) -> None:
    """What a run leaves in the process is cleared in its own time: the threads it started that
    are still winding down, and its garbage (the engine keeps every session it opened until the
    engine object goes, and sessions hold reference cycles). Left alone, either is paid by
    whichever contender runs next, which in turns of A B B A is sometimes the same one."""
    deadline = time.monotonic() + 60
    for thread in set(threading.enumerate()) - threads_before:
        thread.join(timeout=max(0.0, deadline - time.monotonic()))
    gc.collect()


SETUP_SEED = 3
CONTENDERS = ("engine", "baseline")


def timed_run(contender: str, base: Path, aps: int) -> dict:
    """One run of `contender` in this process, on the lab whose configuration is in `base`: its
    wall and CPU seconds, and how many of its APs succeeded."""
    # As the command line loads it: base folder in `base`, the engine's prints in a log there.
    SweepCore = load_engine(base, LogSink(base / "engine.log"))

    def engine():  # a run folder of its own, made before the clock starts
        with contextlib.redirect_stdout(io.StringIO()):  # its folder lines, printed
            return SweepCore.SweepCore(log_cb=lambda line: None)

    rows = engine().fetch_full_ap_list()
    workers = SweepCore.compute_max_workers(len(rows))
    if contender == "engine":
        engines = [engine()]  # dropped by the run, so that clearing up frees its sessions

        def run() -> list[str]:
            results = engines.pop().run_ap_poller(rows, "AP", list(FLASH_CHECK_COMMANDS))
            return [status for _, _, status in results]

    else:
        out = Path(tempfile.mkdtemp(prefix="baseline-", dir=base))
        logins = LabSetup(aps=aps, seed=SETUP_SEED).credentials

        def run() -> list[str]:
            return baseline_poll(logins, rows, workers, out, SweepCore.QCA_PREFIXES)

    print("start", flush=True)
    threads_before = set(threading.enumerate())
    client_before, started = cpu_seconds(), time.perf_counter()
    statuses = run()
    clear_up_after(threads_before)
    wall, client_cpu = time.perf_counter() - started, cpu_seconds() - client_before
    succeeded = sum(status == "Success" for status in statuses)
    return {
        "wall": wall,
        "client_cpu": client_cpu,
        "aps": len(rows),
        "workers": workers,
        "statuses": len(statuses),
        "succeeded": succeeded,
    }


def run_in_process(contender: str, base: Path, aps: int, lab) -> dict:
    """A run of `contender` in a process of its own, with the lab's CPU seconds during it."""
    command = [sys.executable, "-m", "bench.poll_lab", "--run", contender, "--base", str(base)]
    child = subprocess.Popen(
        [*command, "--aps", str(aps)], stdout=subprocess.PIPE, text=True, encoding="utf-8"
    )
    lab_before, report = None, None
    with child:
        for line in child.stdout:
            if line.strip() == "start":
                lab_before = lab.cpu_seconds()
            elif line.startswith("end ") and lab_before is not None:
                report = json.loads(line[len("end ") :])
                report["lab_cpu"] = lab.cpu_seconds() - lab_before
        child.wait(timeout=60)
    if report is None or child.returncode != 0:
        raise SystemExit(f"the {contender} run ended with exit code {child.returncode}")
    return report


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--aps", type=int, default=500)
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument(
        "--engine-first", action="store_true", help="the engine before the baseline in round 1"
    )
    parser.add_argument("--run", choices=CONTENDERS, help=argparse.SUPPRESS)  # one run, inside
    parser.add_argument("--base", type=Path, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.run:
        print("end " + json.dumps(timed_run(args.run, args.base, args.aps)), flush=True)
        return 0

    base = Path(tempfile.mkdtemp(prefix="airtrace-bench-"))
    contest = Contest()
    with start_lab(LabSetup(aps=args.aps, seed=SETUP_SEED)) as lab:
        write_config_ini(lab.config_values(), base)

        def show(number: int, name: str, wall: float, run: dict) -> None:
            print(
                f"round {number} {name:>8}: {run['aps']} APs, {run['workers']} workers, "
                f"{wall:6.1f} s wall, {run['succeeded']} succeeded; lab CPU {run['lab_cpu']:5.1f} "
                f"s, client CPU {run['client_cpu']:5.1f} s "
                f"({per_ap_ms(run['client_cpu'], run['aps']):5.1f} ms per AP)",
                flush=True,
            )
            if run["succeeded"] != run["aps"] or run["statuses"] != run["aps"]:
                failed = run["aps"] - run["succeeded"]
                contest.fail(f"round {number} {name}: {failed} of {run['aps']} APs failed")

        order = CONTENDERS if args.engine_first else tuple(reversed(CONTENDERS))
        contenders = {
            name: functools.partial(run_in_process, name, base, args.aps, lab) for name in order
        }
        contest.run(contenders, args.rounds, show=show, own_time=lambda run: run["wall"])

    aps = contest.results["engine"][0]["aps"]
    client_cpu = {}
    for name in CONTENDERS:
        lab_cpu = statistics.median(run["lab_cpu"] for run in contest.results[name])
        client_cpu[name] = statistics.median(run["client_cpu"] for run in contest.results[name])
        print(
            f"median of {args.rounds} {name:>8}: {contest.median(name):6.1f} s wall; "
            f"lab CPU {lab_cpu:5.1f} s, client CPU {client_cpu[name]:5.1f} s "
            f"({per_ap_ms(client_cpu[name], aps):5.1f} ms per AP)"
        )
    for label, ratio in [
        ("engine / baseline wall time", contest.median("engine") / contest.median("baseline")),
        ("engine / baseline client CPU", client_cpu["engine"] / client_cpu["baseline"]),
    ]:
        print(ratio_line(label, ratio, f"<= {TARGET}", ratio <= TARGET))
    # Beside the target: the same ratios taken within each round, then their median.
    wall = contest.median_of_rounds(lambda name: contest.times[name], "engine", "baseline")
    cpu = contest.median_of_rounds(
        lambda name: [run["client_cpu"] for run in contest.results[name]], "engine", "baseline"
    )
    print(f"median of the rounds' own ratios: wall time {wall:.2f} x, client CPU {cpu:.2f} x")
    return contest.exit_code()


if __name__ == "__main__":
    sys.exit(main())
