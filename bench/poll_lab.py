"""The AP poller against the lab: 500 APs with the flash-check command list.

The engine's run_ap_poller is timed against a baseline that does the same session steps and
commands with plain netmiko sessions on a ThreadPoolExecutor of the same size, writing one log
file per AP: the least a user could write. Both runs poll the same lab in the same process; the
figure is their ratio (target: at most 1.10). The lab's own CPU seconds during each run are
printed beside it, to show where the time goes.

    python -m bench.poll_lab [--aps 500] [--engine-first]
"""

from __future__ import annotations

import argparse
import resource
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from airtrace.lab import LabSetup, enter_private_netns, start_lab  # noqa: E402

enter_private_netns()  # before any thread

from netmiko import ConnectHandler  # noqa: E402

from airtrace.cli.host.engine_loading import LogSink, load_engine  # noqa: E402
from airtrace.cli.services.command_lists import FLASH_CHECK_COMMANDS  # noqa: E402
from airtrace.lab.process.config_ini import write_config_ini  # noqa: E402


def baseline_poll(lab, rows, workers: int, out: Path, prefixes) -> list[str]:
    logins = lab.credentials

    def poll(row) -> str:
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


def cpu_seconds() -> float:
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--aps", type=int, default=500)
    parser.add_argument(
        "--engine-first", action="store_true", help="time the engine before the baseline"
    )
    args = parser.parse_args()

    base = Path(tempfile.mkdtemp(prefix="airtrace-bench-"))
    # As the command line loads it: base folder in `base`, the engine's prints in a log there.
    SweepCore = load_engine(base, LogSink(base / "engine.log"))
    with start_lab(LabSetup(aps=args.aps, seed=3)) as lab:
        write_config_ini(lab.config_values(), base)
        engine = SweepCore.SweepCore(log_cb=lambda line: None)
        rows = engine.fetch_full_ap_list()
        workers = SweepCore.compute_max_workers(len(rows))
        figures = {}
        order = ("engine", "baseline") if args.engine_first else ("baseline", "engine")
        for name in order:
            lab_before, client_before = lab.cpu_seconds(), cpu_seconds()
            started = time.perf_counter()
            if name == "engine":
                results = engine.run_ap_poller(rows, "AP", list(FLASH_CHECK_COMMANDS))
                statuses = [status for _, _, status in results]
            else:
                out = base / "baseline"
                out.mkdir()
                statuses = baseline_poll(lab, rows, workers, out, SweepCore.QCA_PREFIXES)
            wall = time.perf_counter() - started
            figures[name] = (wall, lab.cpu_seconds() - lab_before, cpu_seconds() - client_before)
            ok = sum(s == "Success" for s in statuses)
            print(
                f"{name:>8}: {len(rows)} APs, {workers} workers, {wall:6.1f} s wall, "
                f"{ok} succeeded; lab CPU {figures[name][1]:5.1f} s, "
                f"client CPU {figures[name][2]:5.1f} s"
            )
    ratio = figures["engine"][0] / figures["baseline"][0]
    print(f"engine / baseline wall time: {ratio:.3f} (target <= 1.10)")


if __name__ == "__main__":
    main()
