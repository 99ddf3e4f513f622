"""airtrace.cli.host.host_keys: pinning the SSH host keys of the controller and the APs.

netmiko on its own accepts whatever host key a device presents, so anyone on the path could pose
as the controller or an AP and collect the passwords the engine sends. The command line wraps
the engine's session factory (`ConnectHandler`, which the engine looks up in its module at every
call) so that the key is checked during the SSH handshake, after the key exchange and before any
password goes out, against confd/known_hosts (OpenSSH's format):

- "pin" (the default): a device whose pinned key changed is refused; a device without a pinned
  key is pinned after its first successful login (trust on first use);
- "strict": a device without a pinned key is refused too;
- "off": no check, netmiko's own behaviour.

In both checking modes a device is refused without being contacted when a line naming it cannot
be used (a damaged or cut key, an unknown key type, a certificate authority) or when the file
is not text: what that line pins is unknown, and trusting the device on first use would send
the passwords to whoever answers. A key on an "@revoked" line naming the device is refused.

paramiko does the check itself: the session of a pinned device gets netmiko's `ssh_strict`
(reject what is not known) and `alt_key_file` naming a private copy of that device's usable
pins, written as exact names (so wildcard, hashed and "[addr]:22" lines count too). paramiko
compares only the first key of each type and knows nothing of revoked keys, so a key it rejects
comes back here with its exception (before any login) and is judged against every line; when it
is another pin of the device, the device is connected to again with that key expected. The
session of an unknown device keeps netmiko's accept-and-add policy with no file loaded, so the
key stays in that session's memory. paramiko's own policy would save a file that it loaded, from
every worker thread at once; here known_hosts is written by this module alone, under a lock, by
replacing the whole file at once, readable by its owner only.
"""

from __future__ import annotations

import base64
import contextlib
import functools
import hashlib
import os
import re
import shutil
import tempfile
import threading
import weakref
from collections.abc import Callable, Iterator, Sequence
from dataclasses import dataclass
from pathlib import Path
from types import ModuleType
from typing import Any, TypeVar

import paramiko
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

from airtrace.workspace.atomic_files import replace_private

from .interrupt import at_exit
from .known_hosts_format import (
    BYTE_ORDER_MARK,
    REVOKED,
    HostLine,
    Unreadable,
    decode,
    is_plain,
    names_host,
    parse_line,
    plain_names,
)

try:
    import fcntl
except ImportError:  # Windows: only the lock within this process
    fcntl = None  # type: ignore[assignment]

E = TypeVar("E", bound=BaseException)

MODES = ("pin", "strict", "off")
FILE_NAME = "known_hosts"
SSH_PORT = 22


class HostKeyChanged(Exception):
    """A device presented a key other than the one pinned for its address: refused before login.

    `reason` is the short reason shown for the device, `detail` what the file says. The other
    refusals (no pinned key in strict mode, a revoked key, a line naming the device that cannot
    be used) are subclasses, so one handler serves all.
    """

    reason = "host key changed"

    def __init__(self, host: str, detail: str) -> None:
        super().__init__(f"{self.reason} for {host}: {detail}")
        self.host = host
        self.detail = detail


class HostKeyUnknown(HostKeyChanged):
    """Strict mode: the device has no pinned key; refused without a login."""

    reason = "host key unknown"


class HostKeyRevoked(HostKeyChanged):
    """The device presented a key that an "@revoked" line names for it."""

    reason = "host key revoked"


class HostKeyPinUnusable(HostKeyChanged):
    """A line naming the device cannot be used (damaged, unknown key type, a certificate
    authority), or the file cannot be read: what it pins is unknown, so the device is refused
    without being contacted."""

    reason = "host key pin unusable"

    def __init__(self, host: str, detail: str, what: str = "line") -> None:
        super().__init__(host, detail)
        self.what = what  # what to fix: the "line" or the "file"


def fingerprint(key: paramiko.PKey) -> str:
    """OpenSSH's form: "SHA256:" and the unpadded Base64 of the key's SHA-256 digest."""
    digest = hashlib.sha256(key.asbytes()).digest()
    return "SHA256:" + base64.b64encode(digest).decode().rstrip("=")


def host_key_name(host: str, port: int | None) -> str:
    """The name under which OpenSSH and paramiko file a device's key."""
    return host if port in (None, SSH_PORT) else f"[{host}]:{port}"


@dataclass(frozen=True)
class PinnedKey:
    """A usable key of the file, for `hostkeys list`: pinned, or refused ("@revoked")."""

    names: tuple[str, ...]
    key_type: str
    fingerprint: str
    marker: str = ""


@dataclass(frozen=True)
class UnusableLine:
    """A line whose key cannot be used: it refuses every device it names."""

    number: int
    hosts: str
    problem: str


@dataclass(frozen=True)
class DeviceKeys:
    """What the file says about one device: the keys it may present, the keys it must not
    present (with their line numbers) and the lines naming it that cannot be used."""

    pinned: tuple[paramiko.PKey, ...] = ()
    revoked: tuple[tuple[int, paramiko.PKey], ...] = ()
    unusable: tuple[UnusableLine, ...] = ()

    def revoked_line(self, key: paramiko.PKey) -> int | None:
        return next((n for n, k in self.revoked if _same_key(k, key)), None)


def _same_key(a: paramiko.PKey, b: paramiko.PKey) -> bool:
    return bool(a.get_name() == b.get_name() and a.asbytes() == b.asbytes())


class KnownHosts:
    """confd/known_hosts: the pinned keys, kept in memory and written back whole.

    Safe for the poller's worker threads; several processes on one folder are kept apart by a
    lock on the folder (POSIX). Every line is kept as it is, comments and lines it cannot use
    included; a line whose key cannot be used refuses the devices it names (see `keys_for`).
    A file that is not text names itself in the error of every lookup.
    """

    def __init__(self, path: Path) -> None:
        self.path = Path(path)
        self._lock = threading.Lock()
        self._parsed: dict[str, HostLine | None] = {}  # every line read so far, parsed once
        self._numbered: list[tuple[int, HostLine]] = []  # (line number, line), in file order
        self._by_name: dict[str, list[int]] = {}  # exact name -> indexes into _numbered
        self._patterned: list[int] = []  # lines with wildcards, negations or hashed names
        self._lines: list[str] = []
        self._unreadable: Unreadable | None = None
        try:
            self._index(self._read()[1])
        except Unreadable as error:
            self._unreadable = error

    def _read(self) -> tuple[str, list[str]]:
        """The file's byte-order mark ("" when it has none), kept for writing it back, and its
        lines."""
        try:
            data = self.path.read_bytes()
        except FileNotFoundError:
            return "", []
        except OSError as error:
            raise Unreadable(f"cannot read {self.path}: {error.strerror}") from None
        mark = BYTE_ORDER_MARK if data.startswith(BYTE_ORDER_MARK.encode()) else ""
        return mark, decode(data, str(self.path)).splitlines()

    def _entry(self, line: str) -> HostLine | None:
        if line not in self._parsed:
            self._parsed[line] = parse_line(line)
        return self._parsed[line]

    def _index(self, lines: list[str]) -> None:
        numbered: list[tuple[int, HostLine]] = []
        by_name: dict[str, list[int]] = {}
        patterned = []
        for number, line in enumerate(lines, 1):
            entry = self._entry(line)
            if entry is None:
                continue
            if is_plain(entry.hosts):
                for name in set(plain_names(entry.hosts)):
                    by_name.setdefault(name, []).append(len(numbered))
            else:
                patterned.append(len(numbered))
            numbered.append((number, entry))
        self._lines, self._numbered = lines, numbered
        self._by_name, self._patterned = by_name, patterned
        self._unreadable = None

    def _naming(self, name: str) -> list[tuple[int, HostLine]]:
        """The lines that name `name`, in file order (the caller holds the lock)."""
        if self._unreadable is not None:
            raise self._unreadable
        found = set(self._by_name.get(name.lower(), ()))
        found.update(i for i in self._patterned if names_host(self._numbered[i][1].hosts, name))
        return [self._numbered[i] for i in sorted(found)]

    def keys_for(self, name: str) -> DeviceKeys:
        """Every key the file holds for `name`; raises Unreadable when the file is not text."""
        with self._lock:
            naming = self._naming(name)
        revoked = tuple((n, e.key) for n, e in naming if e.revokes and e.key is not None)
        pinned = tuple(e.key for _, e in _pins(naming, revoked) if e.key is not None)
        unusable = tuple(UnusableLine(n, e.hosts, e.problem) for n, e in naming if e.problem)
        return DeviceKeys(pinned, revoked, unusable)

    def lines_for(self, name: str) -> list[str]:
        """The lines that pin a key for `name` that is not revoked (empty when it has none)."""
        with self._lock:
            naming = self._naming(name)
            revoked = [(n, e.key) for n, e in naming if e.revokes and e.key is not None]
            return [self._lines[n - 1] for n, _ in _pins(naming, revoked)]

    def pinned(self) -> list[PinnedKey]:
        """The usable keys of the file, pins and revoked keys, in file order."""
        with self._lock:
            if self._unreadable is not None:
                raise self._unreadable
            entries = [e for _, e in self._numbered if e.key is not None]
        return [
            PinnedKey(tuple(e.hosts.split(",")), e.key.get_name(), fingerprint(e.key), e.marker)
            for e in entries
            if e.key is not None
        ]

    def unusable(self) -> list[UnusableLine]:
        """The lines whose key cannot be used, in file order."""
        with self._lock:
            if self._unreadable is not None:
                raise self._unreadable
            return [UnusableLine(n, e.hosts, e.problem) for n, e in self._numbered if e.problem]

    def pin(self, name: str, key: paramiko.PKey) -> None:
        """Add the key of `name`, unless a key was pinned for it meanwhile."""
        line = f"{name} {key.get_name()} {key.get_base64()}"

        def add(lines: list[str]) -> list[str] | None:
            for old in lines:
                entry = self._entry(old)
                if entry is not None and entry.pins and names_host(entry.hosts, name):
                    return None
            return [*lines, line]

        self._update(add)

    def forget(self, address: str) -> int:
        """Remove the lines that name `address` itself, on any port, whether their key can be
        used or not (not "@revoked" lines, nor patterns that name other hosts too); the number
        of lines removed."""
        on_a_port = re.compile(rf"\[{re.escape(address.lower())}\]:[0-9]+")

        def names_address(line: str) -> bool:
            entry = self._entry(line)
            if entry is None or entry.marker == REVOKED:
                return False
            for pattern in entry.hosts.split(","):
                if pattern.startswith("|1|"):
                    if names_host(pattern, address):
                        return True
                elif pattern.lower() == address.lower() or on_a_port.fullmatch(pattern.lower()):
                    return True
            return False

        removed = 0

        def drop(lines: list[str]) -> list[str] | None:
            nonlocal removed
            kept = [line for line in lines if not names_address(line)]
            removed = len(lines) - len(kept)
            return kept if removed else None

        self._update(drop)
        return removed

    def _update(self, change: Callable[[list[str]], list[str] | None]) -> None:
        """Apply `change` to the file as it is now on disk; write it back when it changed."""
        with self._lock, _folder_lock(self.path.parent):
            mark, lines = self._read()
            changed = change(lines)
            if changed is not None:
                text = mark + "".join(f"{line}\n" for line in changed)
                replace_private(self.path, text.encode())
                lines = changed
            self._index(lines)


def _pins(
    naming: list[tuple[int, HostLine]], revoked: Sequence[tuple[int, paramiko.PKey]]
) -> list[tuple[int, HostLine]]:
    """The lines of `naming` that pin a key, but not one of the `revoked` keys."""
    return [
        (n, e)
        for n, e in naming
        if e.pins and e.key is not None and not any(_same_key(e.key, k) for _, k in revoked)
    ]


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


def _cause(error: BaseException, kind: type[E]) -> E | None:
    """`error`, or the error it was raised from or during, that is a `kind`; None if none is."""
    seen: set[int] = set()
    current: BaseException | None = error
    while current is not None and id(current) not in seen:
        if isinstance(current, kind):
            return current
        seen.add(id(current))
        current = current.__cause__ or current.__context__
    return None


@functools.cache
def _never_presented() -> paramiko.PKey:
    """A key made up for this process, which no device can present: expected of a device that
    has only revoked keys, it makes paramiko hand back the key presented, before any login."""
    raw = Ed25519PrivateKey.generate().public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)
    blob = paramiko.Message()
    blob.add_string("ssh-ed25519")
    blob.add_string(raw)
    return paramiko.Ed25519Key(data=blob.asbytes())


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
                at_exit(functools.partial(shutil.rmtree, self._folder, True))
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
        self._errors: dict[str, HostKeyChanged] = {}
        self._lock = threading.Lock()
        self._key_files = _KeyFiles()
        # The name paramiko looks a device's key up under (another one when an ssh_config
        # gives the device a HostName); keys are pinned under the device's own name.
        self.lookup_name: Callable[[str, Any], str] = host_key_name

    def wrap(self, connect: Callable[..., object]) -> Callable[..., object]:
        """`connect` (netmiko's ConnectHandler or a wrapper of it) with the host-key check."""

        def connect_checked(**params: object) -> object:
            return self._connect(connect, params)

        connect_checked.host_key_policy = self  # type: ignore[attr-defined]
        return connect_checked

    def _connect(self, connect: Callable[..., object], params: dict[str, Any]) -> object:
        host = str(params.get("host", ""))
        name = host_key_name(host, params.get("port"))
        keys = self._keys_for(host, name)
        if not keys.pinned:
            if self.mode == "strict":
                raise self._refuse(
                    HostKeyUnknown(host, f"no key pinned in {self.known_hosts.path}")
                )
            if not keys.revoked:
                return self._first_use(connect, params, name)
        # paramiko compares the presented key with the first pinned key of its type; a key it
        # does not accept comes back here, before any login, and is judged against every line.
        outcome = self._try(connect, params, keys.pinned or (_never_presented(),))
        if not isinstance(outcome, paramiko.PKey):
            return outcome
        presented = outcome
        revoked_on = keys.revoked_line(presented)
        if revoked_on is not None:
            raise self._refuse(
                HostKeyRevoked(host, f"its key is revoked on {self._at(revoked_on)}")
            )
        if keys.pinned and not any(_same_key(presented, k) for k in keys.pinned):
            raise self._refuse(self._changed(host))
        # Another pinned key of that type, or the first key of a device whose other keys are
        # revoked: connect again expecting just that key, which paramiko checks once more.
        outcome = self._try(connect, params, (presented,))
        if isinstance(outcome, paramiko.PKey):  # the device switched keys in between
            raise self._refuse(self._changed(host))
        if not keys.pinned:
            self.known_hosts.pin(name, presented)
        return outcome

    def _changed(self, host: str) -> HostKeyChanged:
        return HostKeyChanged(host, f"not the key pinned in {self.known_hosts.path}")

    def _keys_for(self, host: str, name: str) -> DeviceKeys:
        """The device's keys; a line naming it that cannot be used refuses it at once."""
        try:
            keys = self.known_hosts.keys_for(name)
        except Unreadable as error:
            raise self._refuse(HostKeyPinUnusable(host, str(error), "file")) from None
        if keys.unusable:
            first = keys.unusable[0]
            detail = f"{self._at(first.number)} cannot be used: {first.problem}"
            raise self._refuse(HostKeyPinUnusable(host, detail))
        return keys

    def _at(self, line: int) -> str:
        return f"line {line} of {self.known_hosts.path}"

    def _try(
        self,
        connect: Callable[..., object],
        params: dict[str, Any],
        expected: tuple[paramiko.PKey, ...],
    ) -> object:
        """A session checked against `expected`, or the key the device presented instead."""
        name = self.lookup_name(str(params.get("host", "")), params.get("port"))
        lines = [f"{name} {key.get_name()} {key.get_base64()}" for key in expected]
        with self._key_files.holding(lines) as key_file:
            checked = {"ssh_strict": True, "alt_host_keys": True, "alt_key_file": key_file}
            try:
                return connect(**params, **checked, system_host_keys=False)
            except Exception as error:
                bad_key = _cause(error, paramiko.BadHostKeyException)
                if bad_key is None:
                    raise
                return bad_key.key

    def _first_use(
        self, connect: Callable[..., object], params: dict[str, Any], name: str
    ) -> object:
        """Trust on first use: the key is pinned once the login succeeded."""
        session = connect(**params, ssh_strict=False, alt_host_keys=False, system_host_keys=False)
        key = _server_key(session)
        if key is not None:
            self.known_hosts.pin(name, key)
        return session

    def _refuse(self, error: HostKeyChanged) -> HostKeyChanged:
        with self._lock:
            self.refused[error.host] = error.reason
            self._errors[error.host] = error
        return error

    def refusals(self) -> dict[str, str]:
        """The devices refused so far: address -> reason."""
        with self._lock:
            return dict(self.refused)

    def refusal_errors(self) -> dict[str, HostKeyChanged]:
        """The devices refused so far: address -> the refusal, with its detail."""
        with self._lock:
            return dict(self._errors)


def _server_key(session: object) -> paramiko.PKey | None:
    """The host key that a freshly logged-in netmiko session's device presented."""
    with contextlib.suppress(AttributeError):
        return session.remote_conn_pre.get_transport().get_remote_server_key()  # type: ignore[attr-defined]
    return None


_POLICIES: weakref.WeakKeyDictionary[ModuleType, HostKeyPolicy] = weakref.WeakKeyDictionary()


def pin_host_keys(module: Any, mode: str) -> HostKeyPolicy | None:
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
    return {address: error.reason for address, error in refusals().items()}


def refusals() -> dict[str, HostKeyChanged]:
    """Every device refused so far in this process: address -> its refusal."""
    refused: dict[str, HostKeyChanged] = {}
    for policy in list(_POLICIES.values()):
        refused.update(policy.refusal_errors())
    return refused
