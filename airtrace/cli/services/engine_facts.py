"""airtrace.cli.services.engine_facts: the engine's and the analysis' own words and tables that the
command line relies on, in one place.

The command line reads what the modules write (statuses, log lines, file names, the settings
file); each fact here is checked against the built modules by one test
(tests/cli/services/test_engine_facts.py), so a change on either side fails there first.
"""

from __future__ import annotations

import re

# The statuses of one AP's poll: "Success", "Cancelled" or "Fail: " and the cause.
SUCCESS = "success"  # the first word of a success, in any case
FAIL_PREFIX = "Fail: "
RETRIES_EXHAUSTED = "Connection retries exhausted"
CANCELLED = "Cancelled"

# The log line by which the engine names each AP it starts polling, with its 1-based number:
# "[AP] (3) Connecting 10.0.0.7 (AP-7) C9130AXI ...".
AP_STARTING = re.compile(r"^\[AP\] \((\d+)\) Connecting ")

# The analysis' text report in the folder it reads: this prefix, the folder's name and ".log".
REPORT_PREFIX = "Status_check_results_"

# A settings key is secret (stored scrambled) when its lower-case form contains one of these.
SECRET_KEY_WORDS = ("pasw", "password", "enable")

# The settings of the engine's store by section, in the order the store writes them when it
# turns a legacy flat file into INI form: every key it knows.
STORE_SETTINGS: dict[str, tuple[str, ...]] = {
    "WLC": ("wlc_user", "wlc_pasw", "wlc_ip"),
    "AP": ("ap_user", "ap_pasw", "ap_enable"),
    "FTP": ("ftp_addr", "ftp_path", "ftp_user", "ftp_pasw", "scp_port"),
}


def succeeded(status: str) -> bool:
    """Whether an AP's poll status is a success."""
    return status.lower().startswith(SUCCESS)


def is_secret(key: str) -> bool:
    """The engine's rule: a key is secret when it names a password or an enable secret."""
    folded = key.lower()
    return any(word in folded for word in SECRET_KEY_WORDS)
