"""_is_ipv4 and ssh_port_open: the checks made before an SSH login."""

import errno
import random
import socket
import time
import types

import pytest

from tests.fakes import FakeSocket
from tests.oracles.wlc_parse_reference import is_ipv4 as inet_pton_accepts

IPV4 = [
    ("10.0.0.1", True),
    ("255.255.255.255", True),
    ("0.0.0.0", True),
    ("1.2.3.0", True),
    ("256.1.1.1", False),
    ("1.2.3.256", False),
    ("999.1.1.1", False),
    ("10.0.0", False),
    ("10.0.0.1.", False),
    ("10.0.0.1.5", False),
    (".10.0.0.1", False),
    ("10..0.1", False),
    (" 10.0.0.1", False),
    ("10.0.0.1 ", False),
    ("10.0.0.1\n", False),
    ("10.0.0.1:22", False),
    ("::1", False),
    ("::ffff:10.0.0.1", False),
    ("", False),
    ("10", False),
    ("0x0a.0.0.1", False),
    ("1e1.0.0.1", False),
    ("+1.2.3.4", False),
    ("1.2.3.-4", False),
    ("010.0.0.1", False),  # a leading zero, as the platform's strict conversion decides
    ("1.2.3.00", False),
    ("10.0.0.1\x00", False),
    ("10.0\x00.0.1", False),
    ("10.0.0.1\ud800", False),
    ("\ud800", False),
    ("\u0661.\u0662.\u0663.\u0664", False),  # digits of another script
    ("\uff11.2.3.4", False),
]


@pytest.mark.parametrize(("text", "expected"), IPV4)
def test_is_ipv4(sweep, text, expected):
    assert inet_pton_accepts(text) is expected  # the table is the platform's own answer
    assert sweep._is_ipv4(text) is expected


def test_is_ipv4_matches_inet_pton_on_random_texts(sweep):
    rng = random.Random(11)
    pieces = ["0", "1", "9", "00", "01", "10", "99", "255", "256", "300", "1000", "", "a", " "]
    for _ in range(5000):
        text = ".".join(rng.choice(pieces) for _ in range(rng.randint(1, 6)))
        if rng.random() < 0.1:
            text += rng.choice([".", "\x00", ":22", "\u00e9"])
        assert sweep._is_ipv4(text) is inet_pton_accepts(text), ascii(text)


@pytest.fixture
def listener():
    """A TCP listener on loopback, accepting connections into its queue."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as server:
        server.bind(("127.0.0.1", 0))
        server.listen(8)
        yield server


@pytest.fixture
def closed_port():
    """A loopback port with nothing listening on it."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class TestSshPortOpen:
    def test_listening_port_gives_true_and_leaves_no_connection_open(self, sweep, listener):
        port = listener.getsockname()[1]
        assert sweep.ssh_port_open("127.0.0.1", port) is True
        accepted, _ = listener.accept()
        with accepted:
            accepted.settimeout(5)
            assert accepted.recv(1) == b""  # the checker closed its end without sending

    def test_host_name_is_resolved(self, sweep, listener):
        assert sweep.ssh_port_open("localhost", listener.getsockname()[1], timeout=2) is True

    @pytest.mark.parametrize(
        ("ip", "port", "timeout"),
        [
            ("127.0.0.1", None, 2),  # refused
            ("no-such-host.invalid", 22, 2),
            ("127.0.0.1", 70000, 2),
            ("127.0.0.1", -1, 2),
            ("127.0.0.1", "22", 2),
            (None, 22, 2),
            ("127.0.0.1", 22, -1),
            ("127.0.0.1", 22, "soon"),
        ],
    )
    def test_failures_and_bad_arguments_give_false(self, sweep, closed_port, ip, port, timeout):
        port = closed_port if port is None else port
        assert sweep.ssh_port_open(ip, port, timeout) is False

    def test_unanswered_connection_gives_false_after_the_timeout(self, sweep):
        # A listener whose queue is full drops further SYNs, as a filtering firewall does.
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as server:
            server.bind(("127.0.0.1", 0))
            server.listen(0)
            address = server.getsockname()
            fillers = []
            for _ in range(4):
                s = socket.socket()
                s.setblocking(False)
                s.connect_ex(address)
                fillers.append(s)
            try:
                start = time.monotonic()
                assert sweep.ssh_port_open(*address, timeout=0.5) is False
                assert time.monotonic() - start >= 0.4
            finally:
                for s in fillers:
                    s.close()

    def test_defaults(self, sweep):
        assert sweep.ssh_port_open.__signature__.parameters["port"].default == 22
        assert sweep.ssh_port_open.__signature__.parameters["timeout"].default == 5


def fake_socket_module(log, connect_result):
    def make(family, kind):
        log.append(("socket", family, kind))
        return FakeSocket(log, connect_result)

    return types.SimpleNamespace(socket=make, AF_INET="inet", SOCK_STREAM="stream")


class TestSshPortOpenUsesTheNamespaceSocket:
    @pytest.mark.parametrize(
        ("connect_result", "expected"),
        [(0, True), (errno.ECONNREFUSED, False), (OSError("no route"), False)],
    )
    def test_steps_and_close(self, sweep, monkeypatch, connect_result, expected):
        log = []
        monkeypatch.setattr(sweep, "socket", fake_socket_module(log, connect_result))
        assert sweep.ssh_port_open("10.0.0.9", port=2222, timeout=1.5) is expected
        assert log == [
            ("socket", "inet", "stream"),
            ("settimeout", 1.5),
            ("connect_ex", ("10.0.0.9", 2222)),
            ("close",),
        ]

    def test_an_interrupt_passes_through_and_the_socket_is_closed(self, sweep, monkeypatch):
        log = []
        monkeypatch.setattr(sweep, "socket", fake_socket_module(log, KeyboardInterrupt()))
        with pytest.raises(KeyboardInterrupt):
            sweep.ssh_port_open("10.0.0.9")
        assert log[-1] == ("close",)

    def test_a_socket_that_cannot_be_made_gives_false(self, sweep, monkeypatch):
        def no_sockets(*args):
            raise OSError(errno.EMFILE, "Too many open files")

        monkeypatch.setattr(
            sweep, "socket", types.SimpleNamespace(socket=no_sockets, AF_INET=2, SOCK_STREAM=1)
        )
        assert sweep.ssh_port_open("10.0.0.9") is False
