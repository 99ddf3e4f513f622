"""airtrace.lab.process.netns: the private network namespace that the lab and its clients share.

The lab binds port 22 on loopback addresses, so it must never run where a real SSH server or a
real network could be met. `enter_private_netns` moves the calling process into a new, empty
network namespace (as root directly, otherwise inside a new user namespace, as "unshare -rn"
does), brings its loopback interface up and marks the namespace in the environment, so that the
lab and every child process can check where they are. Run as a wrapper:

    python -m airtrace.lab.process.netns -- COMMAND [ARGS...]
"""

from __future__ import annotations

import ctypes
import fcntl
import os
import socket
import struct
import subprocess
import sys
import threading

MARK = "AIRTRACE_LAB_NETNS"
CLONE_NEWUSER = 0x10000000
CLONE_NEWNET = 0x40000000
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
IFF_UP = 0x1


class NamespaceError(RuntimeError):
    pass


def netns_id() -> int:
    """The identity (inode) of the calling thread's network namespace."""
    return os.stat("/proc/thread-self/ns/net").st_ino


def in_private_netns() -> bool:
    """True inside a namespace made by `enter_private_netns` that holds no interface but lo."""
    if os.environ.get(MARK) != str(netns_id()):
        return False
    return [name for _, name in socket.if_nameindex()] == ["lo"]


def require_private_netns() -> None:
    if not in_private_netns():
        raise NamespaceError(
            "the device lab runs only inside its private network namespace; "
            "start it through 'airtrace lab' or 'python -m airtrace.lab.process.netns -- COMMAND'"
        )


def enter_private_netns(*, own: bool = False) -> None:
    """Move this process into a new network namespace with only loopback, once; with `own`, also
    when it already is in one (a test worker beside others: each worker's labs then take the same
    addresses without meeting). Threads already running stay where they were, so `own` is for a
    process whose earlier threads only pass messages."""
    if in_private_netns() and not own:
        return
    if threading.active_count() > 1 and not own:
        raise NamespaceError("enter the lab's namespace before any thread is started")
    uid, gid = os.geteuid(), os.getegid()
    if uid == 0:
        _unshare(CLONE_NEWNET)
    else:
        _unshare(CLONE_NEWUSER | CLONE_NEWNET)
        _write("/proc/self/setgroups", "deny")
        _write("/proc/self/uid_map", f"0 {uid} 1")
        _write("/proc/self/gid_map", f"0 {gid} 1")
    _bring_up("lo")
    os.environ[MARK] = str(netns_id())


def _unshare(flags: int) -> None:
    if hasattr(os, "unshare"):
        os.unshare(flags)
        return
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(ctypes.c_int(flags)) != 0:
        err = ctypes.get_errno()
        raise NamespaceError(f"cannot make a private network namespace: {os.strerror(err)}")


def _write(path: str, text: str) -> None:
    with open(path, "w") as file:
        file.write(text)


def _bring_up(interface: str) -> None:
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        request = struct.pack("16sh", interface.encode(), 0)
        flags = struct.unpack("16sh", fcntl.ioctl(sock, SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(sock, SIOCSIFFLAGS, struct.pack("16sh", interface.encode(), flags | IFF_UP))


def run_inside(command: list[str]) -> int:
    """Run `command` inside the private namespace; its exit code (128 + N for signal N)."""
    enter_private_netns()
    returncode = subprocess.call(command)
    return 128 - returncode if returncode < 0 else returncode


def main(argv: list[str] | None = None) -> int:
    args = list(sys.argv[1:] if argv is None else argv)
    if args[:1] == ["--"]:
        args = args[1:]
    if not args:
        print("usage: python -m airtrace.lab.process.netns -- COMMAND [ARGS...]", file=sys.stderr)
        return 2
    try:
        return run_inside(args)
    except (NamespaceError, OSError) as error:
        print(f"airtrace.lab.process.netns: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
