"""The controller output parsers written out in plain Python: the oracle of the parser tests and
the baseline of bench/wlc_parse_bench.py."""

import re
import socket


def is_ipv4(s):
    try:
        socket.inet_pton(socket.AF_INET, s)
        return True
    except Exception:
        return False


def _is_filler(line):
    return (
        not line.strip() or line.lower().startswith("number of aps") or set(line.strip()) <= {"-"}
    )


def wlc_hostname_from_uptime(output):
    for line in output.splitlines():
        if " uptime is " in line:
            return line.split()[0].strip()
    return "eWLC-9800"


def parse_ap_summary(output, row=lambda *fields: fields):
    rows = []
    for line in output.splitlines():
        if _is_filler(line):
            continue
        parts = line.split()
        if len(parts) < 4:
            continue
        ip = next((p for p in parts if is_ipv4(p)), None)
        if ip is None:
            continue
        rows.append(row(ip, parts[2], parts[0]))
    return rows


def parse_total_ap_cnt_from_tag_summary(output):
    for line in output.splitlines():
        if line.lower().startswith("number of aps"):
            m = re.search(r"(\d+)", line)
            if m:
                return int(m.group(1))
    return None


def parse_ap_names_from_tag_summary(output, site_tag):
    words = site_tag.split()
    names = []
    for line in output.splitlines():
        if _is_filler(line):
            continue
        name, *fields = line.split()
        starts = range(len(fields) - len(words) + 1)
        if any(fields[i : i + len(words)] == words for i in starts):
            names.append(name)
    seen = set()
    return [n for n in names if not (n in seen or seen.add(n))]
