"""airtrace.cli.host.ssh_config: every SSH session opened through an OpenSSH client
configuration (`--ssh-config FILE`), so that devices behind a jump host can be reached.

netmiko reads the file itself (its `ssh_config_file`): a device whose Host block names a
ProxyCommand, or a single ProxyJump hop, is reached through that command or through
`ssh -F FILE -W device:port hop`. The keyword is added by the innermost wrapper of the engine's
session factory, so the host-key check around it still judges the key that the device itself
presents through the tunnel.

The engine probes port 22 of a device directly before it logs in; behind a jump host that
probe fails although the device is reachable. For an address that the file sends through a
proxy the probe answers yes without a connection, and the session's own connect timeout then
judges whether the device can be reached.
"""

from __future__ import annotations

import functools
import weakref
from collections.abc import Callable
from typing import Any

import paramiko

from .host_keys import host_key_name


class SshConfig:
    """The file given with --ssh-config: its path for netmiko, its Host blocks for the probe."""

    def __init__(self, path: str) -> None:
        self.load(path)

    def load(self, path: str) -> None:
        self.path = path
        self._parsed = paramiko.SSHConfig.from_path(path)

    def proxied(self, address: str) -> bool:
        """Whether a session to `address` goes through a ProxyJump or a ProxyCommand."""
        found = self._parsed.lookup(address)
        return any(
            str(found.get(option) or "none").lower() != "none"
            for option in ("proxyjump", "proxycommand")
        )

    def key_name(self, address: str, port: Any = None) -> str:
        """The name under which paramiko looks up the host key of a session to `address`: the
        file's HostName (and Port) for it, as netmiko connects to them."""
        found = self._parsed.lookup(address)
        port = port if port not in (None, 22) else found.get("port")
        return host_key_name(str(found.get("hostname", address)), int(port) if port else None)

    def wrap_connect(self, connect: Callable[..., Any]) -> Callable[..., Any]:
        """`connect` (netmiko's ConnectHandler) given the file for every session."""

        def connect_through_ssh_config(**params: Any) -> Any:
            return connect(**params, ssh_config_file=self.path)

        return connect_through_ssh_config

    def wrap_port_check(self, ssh_port_open: Callable[..., bool]) -> Callable[..., bool]:
        """The engine's `ssh_port_open`, answering yes for an address reached through a proxy."""

        @functools.wraps(ssh_port_open)  # its signature, and so its defaults, stay the engine's
        def port_open_or_proxied(ip: str, *args: Any, **kwargs: Any) -> bool:
            return self.proxied(ip) or ssh_port_open(ip, *args, **kwargs)

        return port_open_or_proxied


_INSTALLED: weakref.WeakKeyDictionary[Any, SshConfig] = weakref.WeakKeyDictionary()


def use_ssh_config(module: Any, path: str) -> SshConfig:
    """Open every session of the engine `module` through the configuration at `path`. The
    wrappers are installed once per module (before any other wrapper of the session factory, so
    that they sit innermost); a later call only reads the file again."""
    config = _INSTALLED.get(module)
    if config is None:
        config = _INSTALLED[module] = SshConfig(path)
        module.ConnectHandler = config.wrap_connect(module.ConnectHandler)
        module.ssh_port_open = config.wrap_port_check(module.ssh_port_open)
    elif config.path != path:
        config.load(path)
    return config
