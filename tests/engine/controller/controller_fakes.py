"""Fakes and expectations shared by the controller tests: a controller session and its factory,
and the bytes of text files."""

import os

WLC_IP = "10.9.8.7"
UPTIME = "WLC-9800-1 uptime is 2 weeks, 3 days, 4 hours, 5 minutes"


class FakeSession:
    """A controller session: answers send_command from a table and records every call.

    A table value that is an exception is raised instead of answered; `channel` holds what
    read_channel returns.
    """

    def __init__(self, replies, channel=""):
        self.replies = replies
        self.channel = channel
        self.calls = []

    def send_command(self, cmd, **kwargs):
        self.calls.append(("send_command", cmd, kwargs))
        reply = self.replies.get(cmd, "")
        if isinstance(reply, BaseException):
            raise reply
        return reply

    def write_channel(self, text):
        self.calls.append(("write_channel", text))

    def read_channel(self):
        self.calls.append(("read_channel",))
        return self.channel

    def disconnect(self):
        self.calls.append(("disconnect",))


class FakeFactory:
    """ConnectHandler: the first `failures` calls raise, later ones hand out `session`."""

    def __init__(self, session):
        self.session = session
        self.failures = 0
        self.error = OSError("Authentication failed.")
        self.calls = []

    def __call__(self, *args, **kwargs):
        assert not args, "the session factory takes keywords only"
        self.calls.append(kwargs)
        if len(self.calls) <= self.failures:
            raise self.error
        return self.session


class Recorder:
    """log_cb and progress_cb of the host."""

    def __init__(self):
        self.lines = []
        self.progress = []


class FakePortCheck:
    """ssh_port_open, answering `open` and recording its arguments."""

    def __init__(self):
        self.open = True
        self.calls = []

    def __call__(self, *args, **kwargs):
        self.calls.append((args, kwargs))
        return self.open


CONNECT_LOG = [
    f"[WLC] Checking SSH port on {WLC_IP}...",
    f"[WLC] Connecting to {WLC_IP} ...",
]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def text_file(text):
    """The bytes of a text file written in text mode: the platform's line ends."""
    return text.replace("\n", os.linesep).encode()
