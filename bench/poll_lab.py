"""The AP poller against the lab: 500 APs with the flash-check command list.

The engine's run_ap_poller is timed against a baseline that does the same session steps (the SSH
port probe, the login, privileged mode, paging off, the two identifying commands, the five
flash-check commands, the logout) with plain netmiko sessions on a ThreadPoolExecutor of the same
size, writing one log file per AP: the least a user could write. Both poll the same lab in the
same process, taking turns over --rounds rounds in both orders (baseline first in the first round
unless --engine-first); the figures are the ratios of their median wall times and of their median
CPU seconds of this process, all threads, per AP (target: at most 1.05 each). The lab's own CPU
seconds during each run are printed beside them, to show where the time goes. Every AP of every
run must succeed: the exit code is 1 when one did not.

    python -m bench.poll_lab [--aps 500] [--rounds 4] [--engine-first]
"""

from __future__ import annotations

import argparse
import contextlib
import io
import resource
import socket
import statistics
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from airtrace.lab import LabSetup, enter_private_netns, start_lab  # noqa: E402

enter_private_netns()  # before any thread

from netmiko import ConnectHandler  # noqa: E402

from airtrace.cli.host.engine_loading import LogSink, load_engine  # noqa: E402
from airtrace.cli.services.command_lists import FLASH_CHECK_COMMANDS  # noqa: E402
from airtrace.lab.process.config_ini import write_config_ini  # noqa: E402
from bench.contest import Contest, ratio_line  # noqa: E402


def baseline_poll(lab, rows, workers: int, out: Path, prefixes) -> list[str]:
    logins = lab.credentials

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


def with_cpu(lab, poll) -> tuple[list[str], float, float]:
    """The statuses of one run, and the lab's and this process' CPU seconds during it."""
    lab_before, client_before = lab.cpu_seconds(), cpu_seconds()
    statuses = poll()
    return statuses, lab.cpu_seconds() - lab_before, cpu_seconds() - client_before


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--aps", type=int, default=500)
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument(
        "--engine-first", action="store_true", help="the engine before the baseline in round 1"
    )
    args = parser.parse_args()

    base = Path(tempfile.mkdtemp(prefix="airtrace-bench-"))
    # As the command line loads it: base folder in `base`, the engine's prints in a log there.
    SweepCore = load_engine(base, LogSink(base / "engine.log"))
    contest = Contest()
    with start_lab(LabSetup(aps=args.aps, seed=3)) as lab:
        write_config_ini(lab.config_values(), base)

        def engine():  # a run folder of its own for each round, made before the clock starts
            with contextlib.redirect_stdout(io.StringIO()):  # its folder lines, printed
                return SweepCore.SweepCore(log_cb=lambda line: None)

        rows = engine().fetch_full_ap_list()
        workers = SweepCore.compute_max_workers(len(rows))
        engines = [engine() for _ in range(args.rounds)]

        def engine_run() -> list[str]:
            results = engines.pop().run_ap_poller(rows, "AP", list(FLASH_CHECK_COMMANDS))
            return [status for _, _, status in results]

        def baseline_run() -> list[str]:
            out = Path(tempfile.mkdtemp(prefix="baseline-", dir=base))
            return baseline_poll(lab, rows, workers, out, SweepCore.QCA_PREFIXES)

        def show(number: int, name: str, wall: float, result) -> None:
            statuses, lab_cpu, client_cpu = result
            ok = sum(s == "Success" for s in statuses)
            print(
                f"round {number} {name:>8}: {len(rows)} APs, {workers} workers, {wall:6.1f} s "
                f"wall, {ok} succeeded; lab CPU {lab_cpu:5.1f} s, client CPU {client_cpu:5.1f} s "
                f"({per_ap_ms(client_cpu, len(rows)):5.1f} ms per AP)",
                flush=True,
            )
            if ok != len(rows) or len(statuses) != len(rows):
                contest.fail(f"round {number} {name}: {len(rows) - ok} of {len(rows)} APs failed")

        contenders = {"engine": lambda: with_cpu(lab, engine_run)}
        contenders["baseline"] = lambda: with_cpu(lab, baseline_run)
        if not args.engine_first:
            contenders = dict(reversed(contenders.items()))
        contest.run(contenders, args.rounds, show=show)

    client_cpu = {}
    for name in ("engine", "baseline"):
        lab_cpu = statistics.median(r[1] for r in contest.results[name])
        client_cpu[name] = statistics.median(r[2] for r in contest.results[name])
        print(
            f"median of {args.rounds} {name:>8}: {contest.median(name):6.1f} s wall; "
            f"lab CPU {lab_cpu:5.1f} s, client CPU {client_cpu[name]:5.1f} s "
            f"({per_ap_ms(client_cpu[name], len(rows)):5.1f} ms per AP)"
        )
    for label, ratio in [
        ("engine / baseline wall time", contest.median("engine") / contest.median("baseline")),
        ("engine / baseline client CPU", client_cpu["engine"] / client_cpu["baseline"]),
    ]:
        print(ratio_line(label, ratio, f"<= {TARGET}", ratio <= TARGET))
    # Beside the target: the same ratios taken within each round, then their median.
    wall = contest.median_of_rounds(lambda name: contest.times[name], "engine", "baseline")
    cpu = contest.median_of_rounds(
        lambda name: [r[2] for r in contest.results[name]], "engine", "baseline"
    )
    print(f"median of the rounds' own ratios: wall time {wall:.2f} x, client CPU {cpu:.2f} x")
    return contest.exit_code()


if __name__ == "__main__":
    sys.exit(main())
