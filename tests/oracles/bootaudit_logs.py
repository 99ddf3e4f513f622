"""Run folders of per-AP logs as the poller writes them, for the BootAudit benchmark and tests.

Each log holds a run header and command blocks: show version, show boot, show image integrity,
a file-system listing with /dev/ubivol/part2, a syslog listing with or without the cnss daemon
log, and long filler output. The AP's state is drawn so that every recovery group and every "no
group" branch occurs; `odd=True` adds awkward files (byte-order mark, CR LF line ends, invalid
UTF-8, no run header, entries that are no .log file, a subfolder named like a log).
"""

import os
import random
from dataclasses import dataclass

ALLOWED_MODELS = ("(ap1g6)", "(ap1g6a)", "(ap1g6b)")
OTHER_MODELS = ("(ap1g8)", "(AP1G6A)", "(ap3g3)")
BUGGY_VERSIONS = ("17.12.4.100", "17.12.5.208", "17.15.2.9", "17.18.2.200", "17.10.1.0")
SAFE_VERSIONS = ("17.12.3.50", "17.12.4.213", "17.15.5.0", "17.18.1.203", "17.9.7.3")
ODD_VERSIONS = (
    "17.12.4",
    "17.12.x.1",
    "17.ab.1.1",
    "17.9.5.47",
    "17.12.04.213",
    "17.12.4.213.9",
    "17.12.\u0664.213",
    "8.10.185.0",
    "17.12. 4 .2_13",
)
FREE_SPACES = ("28.8M", "1.5G", "512K", "120", "80M", "19.99M", "20.0M", "50.0M", "90.0M", "-")
ODD_FREE_SPACES = ("5.0m", "1.5g", "300\u212a", "0.5 ", ".5M", "7.M", "M")


@dataclass
class ApState:
    name: str
    ip: str
    model: str | None  # the signature in the software banner; None: no banner
    primary: str | None
    backup: str | None
    partition: str | None
    integrity: list[str] | None  # six values; None: no integrity output
    free: str | None  # fourth field of the part2 line; None: no part2 line
    cnss: bool


# States that land in each recovery group, or in none, by the decision order.
SCENARIOS = {
    "partition_swap": dict(
        model="(ap1g6a)", cnss=True, primary="17.12.4.100", partition="part1", free="50.0M"
    ),
    "devshell": dict(free="19.99M"),
    "archive_download": dict(
        model="(ap1g6)", cnss=True, primary="17.12.4.213", backup="17.12.4.100"
    ),
    "archive_download_no_cnss": dict(model="(ap1g6b)", cnss=False, backup="17.15.2.9"),
    "integrity_failed": dict(
        integrity=["Good", "Good", "Bad", "Good", "Good", "Good"], free="5.0M"
    ),
    "enough_flash": dict(
        model="(ap1g6a)", cnss=True, primary="17.12.4.100", partition="part1", free="90.0M"
    ),
    "booted_part2": dict(
        model="(ap1g6a)", cnss=True, primary="17.12.4.100", partition="part2", free="50.0M"
    ),
    "other_model": dict(
        model="(ap1g8)",
        cnss=True,
        primary="17.12.4.100",
        partition="part1",
        free="50.0M",
        backup="17.12.4.100",
    ),
    "no_banner": dict(model=None, free="10.0M"),
    "healthy": dict(model="(ap1g6a)", cnss=True, primary="17.12.4.213", backup="17.15.5.0"),
}


def random_state(rng: random.Random, index: int, scenario: str | None = None) -> ApState:
    """A plausible AP, shaped by the scenario when one is named (else drawn freely)."""
    state = ApState(
        name=f"AP-{index:04d}",
        ip=f"10.{index // 65536 % 256}.{index // 256 % 256}.{index % 256}",
        model=rng.choice(ALLOWED_MODELS + OTHER_MODELS),
        primary=rng.choice(BUGGY_VERSIONS + SAFE_VERSIONS + ODD_VERSIONS),
        backup=rng.choice(BUGGY_VERSIONS + SAFE_VERSIONS + ODD_VERSIONS),
        partition=rng.choice(("part1", "part2")),
        integrity=["Good"] * 6 if rng.random() < 0.9 else None,
        free=rng.choice(FREE_SPACES + ODD_FREE_SPACES),
        cnss=rng.random() < 0.5,
    )
    if scenario is not None:
        state.integrity = ["Good"] * 6
        for key, value in SCENARIOS[scenario].items():
            setattr(state, key, value)
    return state


def _filler(rng: random.Random, size: int) -> str:
    """Interface counters and log lines, about `size` characters."""
    lines = []
    total = 0
    while total < size:
        n = rng.randrange(100000)
        line = rng.choice(
            (
                f"Mar  5 14:{n % 60:02d}:{n % 59:02d} kernel: [ {n}.{n % 997:06d}] wlan0: "
                f"station {n:x} associated, rssi -{n % 90} dBm",
                f"  {n} packets input, {n * 1500} bytes, {n % 7} no buffer",
                f"     Received {n % 1000} broadcasts ({n % 13} IP multicasts)",
                f"Radio{n % 2}: channel {n % 165} width 80MHz txpower {n % 20} dBm",
            )
        )
        lines.append(line)
        total += len(line) + 1
    return "\n".join(lines) + "\n"


def _block(command: str, output: str) -> str:
    return f"\n<cmd string='{command}'>\n\t{command}\n{output}\n"


def render_log(state: ApState, rng: random.Random, size: int = 40_000, header: bool = True) -> str:
    """The text the poller appends for one run of the flash-check command list."""
    parts = []
    if header:
        parts.append(
            f"<run timestamp='2025-03-05T14:07:09.{rng.randrange(10**6):06d}' device='D' "
            f"hostname='{state.name}' model='C9130AXI-B' version='{state.primary or 'UNKNOWN'}' "
            f"Ip='{state.ip}' SN='FCW{rng.randrange(10**7):07d}'>\n"
        )
    version = ["cisco C9130AXI-B ARMv8 Processor with 1797240/1079124K bytes of memory."]
    if state.model is not None:
        version.insert(0, f"Cisco AP Software, {state.model}, C9130, RELEASE SOFTWARE")
    if state.primary is not None:
        version.append(f"AP Running Image     : {state.primary}")
    version.append("Primary Boot Image   : 17.12.4.100")
    if state.backup is not None:
        version.append(f"Backup Boot Image    : {state.backup}")
    version.append("Model Number                 : C9130AXI-B")
    parts.append(_block("show version", "\n".join(version)))
    boot = "BOOT path-list:      " + (state.partition or "")
    parts.append(_block("show boot", boot if state.partition is not None else "% no boot"))
    if state.integrity is not None:
        p1, p2 = state.integrity[:3], state.integrity[3:]
        parts.append(
            _block(
                "show image integrity",
                "/part1 (Backup)\n"
                f"  image integrity: {p1[0]}\n  ramfs integrity: {p1[1]}\n"
                f"  iox integrity: {p1[2]}\n\n"
                "/part2 (Primary, Boot)\n"
                f"  image integrity: {p2[0]}\n  ramfs integrity: {p2[1]}\n"
                f"  iox integrity: {p2[2]}",
            )
        )
    fs = ["Filesystem                Size      Used Available Use% Mounted on"]
    fs.append("/dev/ubivol/part1        97.2M     61.0M     36.2M  63% /part1")
    if state.free is not None:
        fs.append(f"/dev/ubivol/part2        97.2M     68.4M     {state.free}  70% /part2")
    parts.append(_block("show filesystems", "\n".join(fs)))
    syslog = ["-rw-r--r--    1 root     root         2113 Mar  5 14:01 messages"]
    if state.cnss:
        syslog.append("-rw-r--r--    1 root     root        48211 Mar  5 14:02 cnssdaemon.log")
    parts.append(_block("show flash syslogs", "\n".join(syslog)))
    body = "".join(parts)
    parts.append(_block("show logging", _filler(rng, max(0, size - len(body)))))
    return "".join(parts)


def make_run_folder(
    folder: str, count: int, size: int = 40_000, seed: int = 0, odd: bool = True
) -> list[str]:
    """Writes `count` AP logs (and, with `odd`, the awkward entries) into `folder`; returns the
    names written. The first logs cycle through every scenario."""
    rng = random.Random(seed)
    os.makedirs(folder, exist_ok=True)
    names = []
    scenarios = list(SCENARIOS)
    for i in range(count):
        scenario = scenarios[i] if i < len(scenarios) else None
        state = random_state(rng, i, scenario)
        kind = (
            rng.choice(("plain",) * 6 + ("bom", "crlf", "bad_utf8", "no_header"))
            if odd
            else "plain"
        )
        text = render_log(state, rng, size, header=kind != "no_header")
        data = text.encode()
        if kind == "bom":
            data = b"\xef\xbb\xbf" + data
        elif kind == "crlf":
            data = text.replace("\n", "\r\n").encode()
        elif kind == "bad_utf8":
            data = data.replace(b"Software", b"Soft\xffware", 1).replace(b"rssi", b"r\xe2\x82ssi")
        name = f"D_{state.name}.log" if rng.random() < 0.9 else f"D_{state.name}.LOG"
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        names.append(name)
    if odd:
        with open(os.path.join(folder, "notes.txt"), "w") as f:
            f.write("<run hostname='not-a-log' Ip='1.1.1.1'>\n")
        os.makedirs(os.path.join(folder, "old.log"), exist_ok=True)
        names += ["notes.txt", "old.log"]
    return names
