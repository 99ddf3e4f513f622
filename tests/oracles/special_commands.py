"""tests.oracles.special_commands: the classification of a command-list entry (a wait, a confirmed
command or a plain command), written with the runtime's own strip, re and int."""

import re


def special_cmd_check(cmd):
    """(is_special, actual_cmd, needs_confirm, sleep_secs) of one entry."""
    s = cmd.strip()
    m = re.match(r"^(sleep|pause)[_(](\d+)\)?$", s, re.IGNORECASE)
    if m:
        n = int(m.group(2))
        return (True, None, False, 0 if n > 3600 else n)
    if s.startswith("%") and s.endswith("%") and len(s) > 4:
        return (True, s[1:-1].strip(), True, 0)
    return (False, s, False, 0)
