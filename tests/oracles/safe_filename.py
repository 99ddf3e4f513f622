"""tests.oracles.safe_filename: the file-name stem of an AP's log file, written with re and str."""

import re


def safe_filename(name):
    """Every character that is no word character, "-" or "." becomes "_", trailing dots go, the
    first 120 characters are kept; nothing left gives "UNKNOWN"."""
    if not name:
        return "UNKNOWN"
    stem = re.sub(r"[^\w\-.]", "_", name).rstrip(".")[:120]
    return stem or "UNKNOWN"
