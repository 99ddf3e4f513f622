"""airtrace.cli.host_keys: pinning the SSH host keys of the controller and the APs.

netmiko on its own accepts whatever host key a device presents, so anyone on the path could pose
as the controller or an AP and collect the passwords the engine sends. The command line wraps
the engine's session factory (`ConnectHandler`, which the engine looks up in its module at every
call) so that the key is checked during the SSH handshake, after the key exchange and before any
password goes out, against confd/known_hosts (OpenSSH's format):

- "pin" (the default): a device whose pinned key changed is refused; a device without a pinned
  key is pinned after its first successful login (trust on first use);
- "strict": a device without a pinned key is refused too;
- "off": no check, netmiko's own behaviour.

paramiko does the check itself: the session of a pinned device gets netmiko's `ssh_strict`
(reject what is not known) and `alt_key_file` naming a private copy of that device's pinned
lines only; the session of an unknown device keeps netmiko's accept-and-add policy with no file
loaded, so the key stays in that session's memory. paramiko's own policy would save a file that
it loaded, from every worker thread at once; here known_hosts is written by this module alone,
under a lock, by replacing the whole file at once, readable by its owner only.
"""

from __future__ import annotations

import atexit
import base64
import contextlib
import hashlib
import os
import shutil
import tempfile
import threading
import weakref
from collections.abc import Callable, Iterator
from dataclasses import dataclass
from pathlib import Path

import paramiko
from paramiko.hostkeys import HostKeyEntry, HostKeys

from .atomic_files import replace_private

try:
    import fcntl
except ImportError:  # Windows: only the lock within this process
    fcntl = None  # type: ignore[assignment]

MODES = ("pin", "strict", "off")
FILE_NAME = "known_hosts"
SSH_PORT = 22


class HostKeyChanged(Exception):
    """A device presented a key other than the one pinned for its address: refused before login.

    `reason` is the short reason shown for the device. A device that strict mode refuses for
    having no pinned key raises the subclass HostKeyUnknown, so one handler serves both.
    """

    reason = "host key changed"

    def __init__(self, host: str, detail: str) -> None:
        super().__init__(f"{self.reason} for {host}: {detail}")
        self.host = host


class HostKeyUnknown(HostKeyChanged):
    """Strict mode: the device has no pinned key; refused without a login."""

    reason = "host key unknown"


def fingerprint(key: paramiko.PKey) -> str:
    """OpenSSH's form: "SHA256:" and the unpadded Base64 of the key's SHA-256 digest."""
    digest = hashlib.sha256(key.asbytes()).digest()
    return "SHA256:" + base64.b64encode(digest).decode().rstrip("=")


def host_key_name(host: str, port: int | None) -> str:
    """The name under which OpenSSH and paramiko file a device's key."""
    return host if port in (None, SSH_PORT) else f"[{host}]:{port}"


def _names_match(entry: HostKeyEntry, name: str) -> bool:
    for pattern in entry.hostnames:
        if pattern.startswith("|1|"):
            with contextlib.suppress(Exception):  # a damaged hashed name matches nothing
                if HostKeys.hash_host(name, pattern) == pattern:
                    return True
        elif pattern == name:
            return True
    return False


def _parse_line(line: str) -> HostKeyEntry | None:
    text = line.strip()
    if not text or text.startswith(("#", "@")):
        return None
    try:
        return HostKeyEntry.from_line(text)
    except Exception:  # a line paramiko cannot read pins nothing
        return None


@dataclass(frozen=True)
class PinnedKey:
    names: tuple[str, ...]
    key_type: str
    fingerprint: str


class KnownHosts:
    """confd/known_hosts: the pinned keys, kept in memory and written back whole.

    Safe for the poller's worker threads; several processes on one folder are kept apart by a
    lock on the folder (POSIX). Lines it cannot read (comments, markers, unknown key types) are
    kept as they are and pin nothing.
    """

    def __init__(self, path: Path) -> None:
        self.path = Path(path)
        self._lock = threading.Lock()
        self._parsed: dict[str, HostKeyEntry | None] = {}  # every line read so far, parsed once
        self._by_name: dict[str, list[str]] = {}  # plain host name -> its lines
        self._hashed: list[tuple[str, HostKeyEntry]] = []  # lines with a hashed host name
        self._lines: list[str] = []
        self._index(self._read())

    def _read(self) -> list[str]:
        try:
            return self.path.read_text(encoding="utf-8").splitlines()
        except FileNotFoundError:
            return []

    def _entry(self, line: str) -> HostKeyEntry | None:
        if line not in self._parsed:
            self._parsed[line] = _parse_line(line)
        return self._parsed[line]

    def _index(self, lines: list[str]) -> None:
        by_name: dict[str, list[str]] = {}
        hashed = []
        for line in lines:
            entry = self._entry(line)
            if entry is None:
                continue
            if any(n.startswith("|1|") for n in entry.hostnames):
                hashed.append((line, entry))
            for name in entry.hostnames:
                by_name.setdefault(name, []).append(line)
        self._lines, self._by_name, self._hashed = lines, by_name, hashed

    def lines_for(self, name: str) -> list[str]:
        """The lines that pin a key for `name` (empty when it has none)."""
        with self._lock:
            lines = list(self._by_name.get(name, ()))
            return lines + [line for line, e in self._hashed if _names_match(e, name)]

    def pinned(self) -> list[PinnedKey]:
        with self._lock:
            entries = [e for line in self._lines if (e := self._entry(line))]
        return [
            PinnedKey(tuple(e.hostnames), e.key.get_name(), fingerprint(e.key)) for e in entries
        ]

    def pin(self, name: str, key: paramiko.PKey) -> None:
        """Add the key of `name`, unless a key was pinned for it meanwhile."""
        line = f"{name} {key.get_name()} {key.get_base64()}"

        def add(lines: list[str]) -> list[str] | None:
            if any((e := self._entry(old)) and _names_match(e, name) for old in lines):
                return None
            return [*lines, line]

        self._update(add)

    def forget(self, address: str) -> int:
        """Remove every key pinned for `address`, on any port; the number of lines removed."""

        def pins_address(line: str) -> bool:
            entry = self._entry(line)
            if entry is None:
                return False
            on_a_port = any(n.startswith(f"[{address}]:") for n in entry.hostnames)
            return on_a_port or _names_match(entry, address)

        removed = 0

        def drop(lines: list[str]) -> list[str] | None:
            nonlocal removed
            kept = [line for line in lines if not pins_address(line)]
            removed = len(lines) - len(kept)
            return kept if removed else None

        self._update(drop)
        return removed

    def _update(self, change: Callable[[list[str]], list[str] | None]) -> None:
        """Apply `change` to the file as it is now on disk; write it back when it changed."""
        with self._lock, _folder_lock(self.path.parent):
            lines = self._read()
            changed = change(lines)
            if changed is not None:
                replace_private(self.path, "".join(f"{line}\n" for line in changed).encode())
                lines = changed
            self._index(lines)


@contextlib.contextmanager
def _folder_lock(folder: Path) -> Iterator[None]:
    folder.mkdir(parents=True, exist_ok=True)
    if fcntl is None:
        yield
        return
    descriptor = os.open(folder, os.O_RDONLY)
    try:
        fcntl.flock(descriptor, fcntl.LOCK_EX)
        yield
    finally:
        os.close(descriptor)


def _caused_by(error: BaseException, kind: type[BaseException]) -> bool:
    """True when `error` or an error it was raised from or during is a `kind`."""
    seen: set[int] = set()
    current: BaseException | None = error
    while current is not None and id(current) not in seen:
        if isinstance(current, kind):
            return True
        seen.add(id(current))
        current = current.__cause__ or current.__context__
    return False


class _KeyFiles:
    """Private one-device copies of known_hosts lines, for paramiko to load per session."""

    def __init__(self) -> None:
        self._folder: str | None = None
        self._lock = threading.Lock()

    @contextlib.contextmanager
    def holding(self, lines: list[str]) -> Iterator[str]:
        with self._lock:
            if self._folder is None:
                self._folder = tempfile.mkdtemp(prefix="airtrace-host-keys-")
                atexit.register(shutil.rmtree, self._folder, True)
        descriptor, path = tempfile.mkstemp(dir=self._folder)
        try:
            with os.fdopen(descriptor, "w", encoding="utf-8") as file:
                file.write("".join(f"{line}\n" for line in lines))
            yield path
        finally:
            with contextlib.suppress(OSError):
                os.unlink(path)


class HostKeyPolicy:
    """The host-key check of one command-line run, and the devices it refused."""

    def __init__(self, known_hosts: KnownHosts, mode: str) -> None:
        if mode not in ("pin", "strict"):
            raise ValueError(f"host key mode {mode!r} checks nothing")
        self.known_hosts = known_hosts
        self.mode = mode
        self.refused: dict[str, str] = {}  # device address -> reason
        self._lock = threading.Lock()
        self._key_files = _KeyFiles()

    def wrap(self, connect: Callable[..., object]) -> Callable[..., object]:
        """`connect` (netmiko's ConnectHandler or a wrapper of it) with the host-key check."""

        def connect_checked(**params: object) -> object:
            return self._connect(connect, params)

        connect_checked.host_key_policy = self  # type: ignore[attr-defined]
        return connect_checked

    def _connect(self, connect: Callable[..., object], params: dict) -> object:
        host = str(params.get("host", ""))
        name = host_key_name(host, params.get("port"))
        pinned = self.known_hosts.lines_for(name)
        if pinned:
            with self._key_files.holding(pinned) as key_file:
                checked = {"ssh_strict": True, "alt_host_keys": True, "alt_key_file": key_file}
                try:
                    return connect(**params, **checked, system_host_keys=False)
                except Exception as error:
                    if _caused_by(error, paramiko.BadHostKeyException):
                        raise self._refuse(
                            HostKeyChanged(host, f"not the key pinned in {self.known_hosts.path}")
                        ) from None
                    raise
        if self.mode == "strict":
            raise self._refuse(HostKeyUnknown(host, f"no key pinned in {self.known_hosts.path}"))
        session = connect(**params, ssh_strict=False, alt_host_keys=False, system_host_keys=False)
        key = _server_key(session)
        if key is not None:
            self.known_hosts.pin(name, key)
        return session

    def _refuse(self, error: HostKeyChanged) -> HostKeyChanged:
        with self._lock:
            self.refused[error.host] = error.reason
        return error

    def refusals(self) -> dict[str, str]:
        """The devices refused so far: address -> reason."""
        with self._lock:
            return dict(self.refused)


def _server_key(session: object) -> paramiko.PKey | None:
    """The host key that a freshly logged-in netmiko session's device presented."""
    with contextlib.suppress(AttributeError):
        return session.remote_conn_pre.get_transport().get_remote_server_key()  # type: ignore[attr-defined]
    return None


_POLICIES: weakref.WeakKeyDictionary = weakref.WeakKeyDictionary()


def pin_host_keys(module, mode: str) -> HostKeyPolicy | None:
    """Install the host-key check on the engine `module` (once); None when `mode` is "off"."""
    if mode not in MODES:
        raise ValueError(f"host key mode must be one of {', '.join(MODES)}, not {mode!r}")
    if mode == "off":
        return None
    policy = _POLICIES.get(module)
    if policy is None:
        policy = HostKeyPolicy(KnownHosts(Path(module.CONFD) / FILE_NAME), mode)
        module.ConnectHandler = policy.wrap(module.ConnectHandler)
        _POLICIES[module] = policy
    return policy


def refused_hosts() -> dict[str, str]:
    """Every device refused so far in this process: address -> reason."""
    refused: dict[str, str] = {}
    for policy in list(_POLICIES.values()):
        refused.update(policy.refusals())
    return refused
