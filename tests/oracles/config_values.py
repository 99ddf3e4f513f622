"""tests.oracles.config_values: which values `airtrace config set` and `config import` take, the
rules written out plainly. A value is taken only when the store reads it back exactly as given;
then, per setting, only values that can work."""

import socket
import string
import unicodedata

SECRET_MARKERS = ("pasw", "password", "enable")
SCRAMBLED_MARK = "ENC::"
# Values that go into an AP command, where a blank would split them.
IN_AP_COMMANDS = {("FTP", "ftp_addr"), ("FTP", "ftp_path"), ("FTP", "ftp_user")}
HOST_LABEL_CHARACTERS = set(string.ascii_letters + string.digits + "-")


def is_secret(key: str) -> bool:
    return any(marker in key.lower() for marker in SECRET_MARKERS)


def refused(section: str, key: str, value: str) -> bool:
    """True when the value must not be stored under section/key."""
    try:
        value.encode("utf-8")
    except UnicodeEncodeError:
        return True
    if any(unicodedata.category(c) == "Cc" for c in value):
        return True
    if is_secret(key):
        # Stored scrambled, so read back whole; but a value with the mark would be kept as if
        # scrambled already.
        return not value or value.startswith(SCRAMBLED_MARK)
    if value != value.strip():  # the reader strips what str.strip() strips
        return True
    if (section, key) in IN_AP_COMMANDS and any(c.isspace() for c in value):
        return True
    if (section, key) == ("WLC", "wlc_ip"):
        return not is_dotted_quad(value)
    if (section, key) == ("FTP", "ftp_addr"):
        return bool(value) and not (is_dotted_quad(value) or is_host_name(value))
    if (section, key) == ("FTP", "scp_port"):
        return not (value and all(c in string.digits for c in value) and 1 <= int(value) <= 65535)
    if (section, key) == ("FTP", "ftp_proto"):
        return value not in ("TFTP", "SFTP")
    return False


def is_dotted_quad(value: str) -> bool:
    try:
        socket.inet_pton(socket.AF_INET, value)
    except (OSError, UnicodeError, ValueError):
        return False
    return True


def is_host_name(value: str) -> bool:
    if not 1 <= len(value) <= 253:
        return False
    return all(
        1 <= len(label) <= 63
        and set(label) <= HOST_LABEL_CHARACTERS
        and not label.startswith("-")
        and not label.endswith("-")
        for label in value.split(".")
    )
