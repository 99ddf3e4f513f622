"""Which commands set the SFTP password, read as the device reads them, and how logs show them:
through the test probe."""

import _airtrace_probe as probe
import pytest

rules = probe.polling
MASK = "********"

# command -> (shown before the mask, the password as the device takes it)
PASSWORD_COMMANDS = [
    ("ip sftp password s3cr3t", ("ip sftp password ", "s3cr3t")),
    ("ip sftp password ", ("ip sftp password ", "")),
    ("ip sftp pass s3cr3t", ("ip sftp pass ", "s3cr3t")),
    ("ip sftp p s3cr3t", ("ip sftp p ", "s3cr3t")),  # "username" is the only other keyword
    ("IP SFTP PASSWORD s3cr3t", ("IP SFTP PASSWORD ", "s3cr3t")),
    ("Ip sFtp PaSsW s3cr3t", ("Ip sFtp PaSsW ", "s3cr3t")),
    ("ip  sftp   password s3cr3t", ("ip  sftp   password ", "s3cr3t")),
    ("ip\tsftp\tpass\ts3cr3t", ("ip\tsftp\tpass\t", "s3cr3t")),
    (" \tip sftp password s3cr3t", (" \tip sftp password ", "s3cr3t")),
    # Only one blank belongs to what is shown, as it always did; the device skips the others.
    ("ip sftp password  \ts3cr3t", ("ip sftp password ", "s3cr3t")),
    ("ip sftp password s3 cr3t ", ("ip sftp password ", "s3 cr3t ")),
    ("ip sftp password pässwörd", ("ip sftp password ", "pässwörd")),
]

NOT_PASSWORD_COMMANDS = [
    "ip sftp password",  # nothing to hide
    "ip sftp pass",
    "ip sftp username fu",
    "ip sftp passwords s3cr3t",  # no keyword of the device
    "ip sftp passwordX s3cr3t",
    "ip sftp pasw s3cr3t",  # misspelt: no abbreviation of the keyword
    "ip sftp s3cr3t",
    "ip sftpx password s3cr3t",
    "ipsftp password s3cr3t",
    "i sftp password s3cr3t",
    "ip ftp password s3cr3t",
    "ip sftp password\u00a0s3cr3t",  # a no-break space is no blank to the device
    "show ip sftp password s3cr3t",
    "copy sftp://u:s3cr3t@host/file flash:file",
    "",
]


@pytest.mark.parametrize("command, found", PASSWORD_COMMANDS)
def test_password_commands_as_the_device_reads_them(command, found):
    shown, password = found
    assert rules.sftp_password_command(command) == found
    assert rules.shown_command(command) == shown + MASK
    echo = f"{command}\n% echoed {password}!"
    expected = echo.replace(password, MASK) if password else echo
    assert rules.shown_output(command, echo) == expected


@pytest.mark.parametrize("command", NOT_PASSWORD_COMMANDS)
def test_other_commands_are_shown_as_they_are(command):
    assert rules.sftp_password_command(command) is None
    assert rules.shown_command(command) == command
    assert rules.shown_output(command, "s3cr3t output") == "s3cr3t output"
