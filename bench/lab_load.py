"""Load check of the device lab: 1000 netmiko sessions at 100 client threads.

Each session does what the engine's per-AP poll does before its command list: connect with the
engine's parameters, enable, paging off, "show inventory", "show version", disconnect. Every
failure is counted (the lab must give none). The figure is the ratio of the wall time at 100
threads to the ideal one (a single-thread session's time x sessions / threads), measured in the
same run, with the CPU seconds of the lab process and of this client process beside it.

    python -m bench.lab_load [--sessions 1000] [--threads 100]
"""

from __future__ import annotations

import argparse
import collections
import resource
import sys
import time
from concurrent.futures import ThreadPoolExecutor

from airtrace.lab import LabSetup, enter_private_netns, start_lab  # noqa: E402

enter_private_netns()  # before any thread

from netmiko import ConnectHandler  # noqa: E402

# The longest a session may take (its connection and read timeouts with room to spare): beyond
# it the session counts as a failure.
SESSION_LIMIT_SECONDS = 900
# Model-number fragments for which the engine opens "cisco_xe" sessions (else "cisco_ios").
XE_FRAGMENTS = ("9117", "9124", "9130", "9136", "9162", "9163", "9164", "9166", "9167", "9176")


def one_session(lab, ap) -> float:
    logins = lab.credentials
    start = time.monotonic()
    conn = ConnectHandler(
        device_type="cisco_xe" if any(x in ap.model for x in XE_FRAGMENTS) else "cisco_ios",
        host=ap.ip,
        username=logins.ap_user,
        password=logins.ap_pasw,
        secret=logins.ap_enable,
        timeout=60,
        conn_timeout=30,
        banner_timeout=30,
        auth_timeout=30,
        fast_cli=False,
    )
    try:
        conn.enable()
        conn.send_command("terminal length 0", read_timeout=30)
        if ap.serial not in conn.send_command("show inventory", read_timeout=120):
            raise RuntimeError("show inventory without the serial number")
        if ap.primary_image not in conn.send_command("show version", read_timeout=120):
            raise RuntimeError("show version without the running image")
    finally:
        conn.disconnect()
    return time.monotonic() - start


def run(lab, count: int, threads: int) -> tuple[float, list[float], collections.Counter]:
    aps = [lab.aps[i % len(lab.aps)] for i in range(count)]
    failures: collections.Counter = collections.Counter()
    durations = []
    start = time.monotonic()
    with ThreadPoolExecutor(threads) as pool:
        futures = [pool.submit(one_session, lab, ap) for ap in aps]
        for future in futures:
            try:
                durations.append(future.result(timeout=SESSION_LIMIT_SECONDS))
            except Exception as error:  # every failure is a finding: count it by kind
                failures[f"{type(error).__name__}: {str(error).strip().splitlines()[0]}"] += 1
    return time.monotonic() - start, durations, failures


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--sessions", type=int, default=1000)
    parser.add_argument("--threads", type=int, default=100)
    parser.add_argument("--baseline-sessions", type=int, default=20)
    args = parser.parse_args()
    with start_lab(LabSetup(aps=args.sessions, seed=1)) as lab:
        base_wall, base_durations, base_failures = run(lab, args.baseline_sessions, 1)
        single = base_wall / args.baseline_sessions
        lab_cpu_before = lab.cpu_seconds()
        client_before = resource.getrusage(resource.RUSAGE_SELF)
        wall, durations, failures = run(lab, args.sessions, args.threads)
        client_after = resource.getrusage(resource.RUSAGE_SELF)
        lab_cpu = lab.cpu_seconds() - lab_cpu_before
    client_cpu = (client_after.ru_utime + client_after.ru_stime) - (
        client_before.ru_utime + client_before.ru_stime
    )
    ideal = single * args.sessions / args.threads
    durations.sort()
    median = durations[len(durations) // 2] if durations else float("nan")
    print(f"baseline: {args.baseline_sessions} sessions on 1 thread, {single:.2f} s each")
    print(
        f"load: {args.sessions} sessions on {args.threads} threads in {wall:.1f} s "
        f"({args.sessions / wall:.1f} sessions/s), session median {median:.2f} s"
    )
    print(f"ratio wall / ideal ({ideal:.1f} s): {wall / ideal:.2f}")
    print(
        f"CPU: lab process {lab_cpu:.1f} s ({1000 * lab_cpu / args.sessions:.1f} ms a session), "
        f"client {client_cpu:.1f} s ({1000 * client_cpu / args.sessions:.1f} ms a session)"
    )
    all_failures = failures + base_failures
    print(f"failures: {sum(all_failures.values())}")
    for text, n in all_failures.most_common():
        print(f"  {n} x {text}")
    return 1 if all_failures else 0


if __name__ == "__main__":
    sys.exit(main())
