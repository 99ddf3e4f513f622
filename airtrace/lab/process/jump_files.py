"""airtrace.lab.process.jump_files: what `airtrace lab --jump-host` writes in the working folder
for an SSH client to go through its jump host.

- "ssh_config": a Host block for the jump host (its address, the login, the client key, its
  own known_hosts file, strict host-key checking, no prompts) and a Host block for the lab's
  devices, reached by ProxyJump through it;
- "jump_host_id_ed25519": the private key of the login, made for this run, its owner's alone;
- "jump_host_known_hosts": the jump host's key, made for this run.

Each start writes them again. An "ssh_config" that the lab did not write (its first line is not
the lab's) is refused, so a user's own file is never overwritten.
"""

from __future__ import annotations

import re
from collections.abc import Iterable
from dataclasses import dataclass
from pathlib import Path

from airtrace.workspace.atomic_files import replace_file, replace_private

from .config_ini import ForeignConfig
from .runner import LabStartError

SSH_CONFIG = "ssh_config"
CLIENT_KEY = "jump_host_id_ed25519"
KNOWN_HOSTS = "jump_host_known_hosts"
JUMP_ALIAS = "airtrace-lab-jump"
JUMP_USER = "jump"
MARK = "# Written by 'airtrace lab --jump-host' for its jump host; written again at each start."

# What ssh_config cannot carry in a quoted path: quotes and backslashes end or escape it, "${"
# names an environment variable, control characters end the line.
_UNQUOTABLE = re.compile(r'["\\\x00-\x1f\x7f]|\$\{')


@dataclass(frozen=True)
class JumpLogin:
    """Where the jump host listens, its host key and the login's key (OpenSSH formats)."""

    address: str
    port: int
    host_key: bytes  # public, "ssh-ed25519 AAAA..."
    client_key: bytes  # private


def check_ssh_config(folder: Path) -> None:
    """Raise ForeignConfig when folder/ssh_config exists and the lab did not write it."""
    path = Path(folder) / SSH_CONFIG
    try:
        first = path.read_text(encoding="utf-8", errors="replace").partition("\n")[0]
    except FileNotFoundError:
        return
    if first != MARK:
        raise ForeignConfig(
            f"{path} is an SSH configuration that the lab did not write; the lab's jump host "
            "works only in a folder of its own"
        )


def write_jump_files(folder: Path, login: JumpLogin, devices: Iterable[str]) -> Path:
    """Write the client key, the jump host's known_hosts and ssh_config for `devices` (Host
    patterns) into `folder`; the path of ssh_config."""
    folder = Path(folder).resolve()
    check_ssh_config(folder)
    key_file, known_hosts = folder / CLIENT_KEY, folder / KNOWN_HOSTS
    name = login.address if login.port == 22 else f"[{login.address}]:{login.port}"
    replace_private(key_file, login.client_key)
    replace_file(known_hosts, f"{name} {login.host_key.decode().strip()}\n".encode())
    text = "\n".join(
        [
            MARK,
            f"Host {JUMP_ALIAS}",
            f"  HostName {login.address}",
            f"  Port {login.port}",
            f"  User {JUMP_USER}",
            f"  IdentityFile {_quoted(key_file)}",
            "  IdentitiesOnly yes",
            f"  UserKnownHostsFile {_quoted(known_hosts)}",
            "  StrictHostKeyChecking yes",
            "  BatchMode yes",
            "",
            f"Host {' '.join(devices)}",
            f"  ProxyJump {JUMP_ALIAS}",
            "",
        ]
    )
    return replace_file(folder / SSH_CONFIG, text.encode())


def _quoted(path: Path) -> str:
    """`path` as an ssh_config argument: quoted, its "%" kept from token expansion."""
    text = str(path)
    if _UNQUOTABLE.search(text):
        raise LabStartError(f"the path {text!r} cannot be written in an SSH configuration")
    return '"' + text.replace("%", "%%") + '"'
