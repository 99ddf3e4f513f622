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

# The log line of each command an AP poll sends: local time, the AP's address and name each
# padded to 15 characters, and the command (a password masked), joined by " | ":
# "2026-12-15 11:40:33 | 10.0.0.7        | AP-7            | show version".
AP_COMMAND = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \| (\S+)\s* \| (.*)$", re.DOTALL)
ADDRESS_WIDTH = 15

# The error by which the engine gives up logging in to the controller.
WLC_LOGIN_GAVE_UP = re.compile(r"^WLC (\S+) connection failed after retries$")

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
