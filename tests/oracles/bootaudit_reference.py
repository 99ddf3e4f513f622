"""The flash analysis of a run folder in plain Python: the benchmark's baseline and the oracle of
the differential tests of BootAudit.

Each reader and check reads its log again, and analyze_logs calls all of them per log, so a log
is read nine times; BootAudit reads it once.
"""

import os
import re
from datetime import datetime

FLASH_ALLOWED_MODELS = {"(ap1g6)", "(ap1g6a)", "(ap1g6b)"}


def _read_lines(path: str):
    with open(path, encoding="utf-8", errors="ignore") as f:
        return f.readlines()


def ap_hostname_from_run_header(path: str) -> str | None:
    for line in _read_lines(path):
        if line.startswith("<run ") and "hostname=" in line:
            m = re.search(r"hostname='([^']+)'", line)
            if m:
                return m.group(1)
    return None


def ap_model_from_log(path: str) -> tuple[str | None, bool | None]:
    for line in _read_lines(path):
        if "Cisco AP Software" not in line:
            continue
        parts = line.split(",")
        if len(parts) < 2:
            return None, None
        sig = parts[1].strip()
        return sig, sig in FLASH_ALLOWED_MODELS
    return None, None


def _version_check(path, marker, primary):
    version = None
    for line in _read_lines(path):
        if marker in line:
            version = line.split(":", 1)[1].strip()
            break
    if not version:
        return None, None
    try:
        parts = version.split(".")
        if len(parts) < 4:
            return version, None
        a, b, c, d = parts[:4]
        c_i = int(c)
        d_i = int(d)
        safe = (
            (a == "17" and b == "12" and c_i <= 3)
            or (a == "17" and b == "12" and c == "4" and d_i >= 213)
            or (a == "17" and b == "12" and c == "5" and d_i >= 209)
            or (a == "17" and b == "12" and c == "6" and d_i >= 201)
            or (a == "17" and b == "15" and c == "3" and d_i >= 212)
            or (a == "17" and b == "15" and c == "4" and d_i >= 206)
            or (a == "17" and b == "15" and c == "5")
            or (a == "17" and b == "18" and c == "1" and d_i >= 203)
            or (a == "17" and b == "18" and c == "2" and d_i >= 201)
        )
        if not safe:
            if primary:
                safe = a == "17" and int(b) <= 9
            else:
                safe = a == "17" and b == "9" and c == "7"
        return version, not safe
    except Exception:
        return version, None


def primary_version_check(path: str) -> tuple[str | None, bool | None]:
    return _version_check(path, "AP Running Image     :", True)


def backup_version_check(path: str) -> tuple[str | None, bool | None]:
    return _version_check(path, "Backup Boot Image    :", False)


def cnssdaemon_log_present(path: str) -> bool:
    for line in _read_lines(path):
        if "cnssdaemon.log" in line and "root" in line:
            return True
    return False


def current_boot_partition(path: str) -> tuple[str | None, bool | None]:
    for line in _read_lines(path):
        if "BOOT path-list:" in line:
            part = line.split(":", 1)[1].strip()
            return part, part == "part1"
    return None, None


def image_integrity_failed(path: str) -> bool | None:
    try:
        lines = _read_lines(path)
        start = None
        for i, line in enumerate(lines):
            if "show image integrity" in line:
                start = i
                break
        if start is None:
            return None
        kept = [ln for ln in lines[start + 1 : start + 26] if ln.strip()]
        if len(kept) < 9:
            return None
        values = [kept[i].split(":")[1].strip() for i in (2, 3, 4, 6, 7, 8)]
        return not all(v == "Good" for v in values)
    except Exception:
        return None


def part2_mem_available_mb(path: str) -> tuple[float | None, bool | None]:
    for line in _read_lines(path):
        if "/dev/ubivol/part2" not in line:
            continue
        fields = line.split()
        if len(fields) < 4:
            return None, None
        m = re.match(r"([0-9.]+)\s*([gmk]?)", fields[3].strip().lower())
        if not m:
            return None, None
        value = float(m.group(1))
        unit = m.group(2)
        if unit == "g":
            value *= 1024
        elif unit == "k":
            value /= 1024
        return value, value < 80.0
    return None, None


# Per recovery group: the recovery text of its records, its title in the report and the ending
# of its quick recovery lines (none for the last group).
GROUPS = (
    (
        "Recover with image partition swap",
        "Recover with image partition swap",
        "]-> IMAGE PARTITION SWAP",
    ),
    ("Recover with devshell", "Recover with devshell", "] -> DEV SHELL RECOVERY"),
    (
        "Safe state but AP has buggy image in the backup partition",
        "Safe state but buggy backup image",
        "] -> SIMPLE ARCHIVE DOWNLOAD",
    ),
    (
        "Image integrity check has failed for these APs",
        "Image integrity failed",
        "] -> IMAGE INTEGRITY FAILED",
    ),
    ("Partition is safe but the flash storage is low", "Partition safe but low flash", None),
)

HEADERS = (
    "AP Name",
    "Model",
    "Primary Image",
    "Primary Buggy",
    "Backup Image",
    "Backup Buggy",
    "Boot Partition",
    "Image Integrity Failed",
    "Part2 Free MB",
    "Low Memory",
)


def _classify(integ_fail, mem_mb, model_check, cnss, prim_buggy, back_buggy, part1, mem_low):
    if integ_fail is True:
        return 3
    if mem_mb is not None and mem_mb < 20.0:
        return 1
    if model_check:
        if cnss:
            if prim_buggy:
                return 0 if part1 and mem_low else None
            return 2 if back_buggy else None
        return 2 if back_buggy else None
    return None


def analyze_logs(log_dir: str):
    groups = [[] for _ in GROUPS]
    status_rows = []
    for fn in os.listdir(log_dir):
        fp = os.path.join(log_dir, fn)
        if not os.path.isfile(fp):
            continue
        if not fn.lower().endswith(".log"):
            continue
        if fn.lower().startswith("status_check_results_"):
            continue  # a report of an earlier analysis, not an AP log
        ap_name = ap_hostname_from_run_header(fp)
        if ap_name is None:
            ap_name = fn
        ap_model_sig, ap_model_check = ap_model_from_log(fp)
        ap_ip = ap_ip_from_run_header(fp)
        if ap_model_sig is None:
            ap_model_sig = "UNKNOWN"
        cnss = cnssdaemon_log_present(fp)
        primary_image, prim_buggy = primary_version_check(fp)
        backup_image, back_buggy = backup_version_check(fp)
        part, part1 = current_boot_partition(fp)
        integ_fail = image_integrity_failed(fp)
        mem_mb, mem_low = part2_mem_available_mb(fp)
        status_rows.append(
            {
                "AP Name": ap_name,
                "Model": ap_model_sig or "",
                "Primary Image": primary_image or "",
                "Primary Buggy": str(prim_buggy),
                "Backup Image": backup_image or "",
                "Backup Buggy": str(back_buggy),
                "Boot Partition": part or "",
                "Image Integrity Failed": str(integ_fail),
                "Part2 Free MB": f"{mem_mb:.2f}" if mem_mb is not None else "",
                "Low Memory": str(mem_low),
            }
        )
        group = _classify(
            integ_fail, mem_mb, ap_model_check, cnss, prim_buggy, back_buggy, part1, mem_low
        )
        if group is not None:
            groups[group].append((ap_name, ap_model_sig, ap_ip))
    if not status_rows:
        raise ValueError(f"no AP log files (*.log) to analyse in folder: {log_dir}")
    has_vulnerable_aps = any(groups)

    summary_filename = os.path.join(
        log_dir, "Status_check_results_" + os.path.basename(log_dir) + ".log"
    )
    col_width = 22
    with open(summary_filename, "a", encoding="utf-8") as f:
        f.write("\n" + "=" * 60 + "\n")
        f.write("Flash Checker Run: " + datetime.now().strftime("%Y-%m-%d %H:%M:%S") + "\n")
        f.write("=" * 60 + "\n\n")
        f.write("=========== AP FLASH CHECK STATUS SUMMARY ===========\n\n")
        f.write("".join(h.ljust(col_width) for h in HEADERS) + "\n")
        f.write("-" * (col_width * len(HEADERS)) + "\n")
        for row in status_rows:
            f.write("".join(str(row.get(h, "")).ljust(col_width) for h in HEADERS) + "\n")
        if not has_vulnerable_aps:
            f.write("\nNo AP flash issues detected.\n")
        f.write("\n\n=========== RECOVERY SUMMARY ===========\n\n")
        for (_, title, _), items in zip(GROUPS, groups, strict=True):
            if not items:
                continue
            f.write(title + "\n")
            for name, model, ip in items:
                f.write(f"  - {name} ({model}) [{ip}]\n")
            f.write("\n")
        if not has_vulnerable_aps:
            f.write("No recovery actions required.\n")

    vulnerable_rows = []
    for (recovery, _, _), items in zip(GROUPS, groups, strict=True):
        for name, model, ip in items:
            vulnerable_rows.append(
                {"ap_name": name, "ap_model": model or "", "ap_ip": ip or "", "recovery": recovery}
            )
    print("DEBUG: analyze_logs running on:", log_dir)
    summary_lines = [] if has_vulnerable_aps else ["No recovery actions required."]
    for (_, _, ending), items in zip(GROUPS, groups, strict=True):
        if ending is not None:
            summary_lines += [f"{name} ({model}) [{ip}{ending}" for name, model, ip in items]
    with open(summary_filename, "a", encoding="utf-8") as f:
        f.write("\n=========== SUSCEPTIBILITY SUMMARY ===========\n\n")
        f.write(f"Total Susceptible APs: {len(vulnerable_rows)}\n")
        f.write("\n\n=========== QUICK RECOVERY SUMMARY ===========\n\n")
        f.write("\n".join(summary_lines))
    print("DEBUG summary_filename:", summary_filename)
    return vulnerable_rows, summary_filename


def ap_ip_from_run_header(fp: str) -> str:
    try:
        with open(fp, encoding="utf-8", errors="ignore") as f:
            content = f.read()
        m = re.search(r"[Ii]p='([^']+)'", content)
        if m:
            return m.group(1)
        m = re.search(r"GOT IP\[(.*?)\]", content)
        if m:
            return m.group(1)
        return ""
    except Exception:
        return ""
