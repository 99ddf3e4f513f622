"""_ap_connect_params and _ap_send_command: session parameters and one command on a session."""

import pytest

from tests.fakes import FakeAp, FakeApSession, FakeChannel, FakeIni, FakeTransport
from tests.public_surface import SWEEP_SURFACE, annotations


@pytest.mark.parametrize(
    ("model", "device_type"),
    [
        ("c9130axi-b", "cisco_xe"),
        ("AIR-AP3802I-E-K9", "cisco_ios"),
        ("C9120AXI-B", "cisco_ios"),
        ("XX9166YY", "cisco_xe"),
        ("AIR-C9179F-E", "cisco_xe"),
        ("", "cisco_ios"),
    ],
)
def test_ap_connect_params_device_type_from_model(engine, model, device_type):
    assert engine._ap_connect_params("10.0.0.5", model)["device_type"] == device_type


def test_ap_connect_params_entries_in_order(engine):
    params = engine._ap_connect_params("10.0.0.5", "C9120AXI-B")
    assert list(params.items()) == [
        ("device_type", "cisco_ios"),
        ("host", "10.0.0.5"),
        ("username", "apuser"),
        ("password", "ap-secret"),
        ("secret", "en-secret"),
        ("timeout", 60),
        ("conn_timeout", 30),
        ("banner_timeout", 30),
        ("auth_timeout", 30),
        ("fast_cli", False),
    ]
    assert params is not engine._ap_connect_params("10.0.0.5", "C9120AXI-B")


def test_ap_connect_params_without_logins_reads_the_store_defaults(engine):
    asked = []

    class Store(FakeIni):
        def get(self, sec, key, default=""):
            asked.append((sec, key))
            return super().get(sec, key, default)

    engine.ini = Store()
    params = engine._ap_connect_params("10.0.0.5", "x")
    assert (params["username"], params["password"], params["secret"]) == ("", "", "")
    assert asked == [("AP", "ap_user"), ("AP", "ap_pasw"), ("AP", "ap_enable")]


def test_ap_connect_params_follows_a_replaced_prefix_table(engine, sweep, monkeypatch):
    monkeypatch.setattr(sweep, "QCA_PREFIXES", ("3802",))
    assert engine._ap_connect_params("10.0.0.5", "AIR-AP3802I")["device_type"] == "cisco_xe"
    assert engine._ap_connect_params("10.0.0.5", "c9130axi")["device_type"] == "cisco_ios"


@pytest.mark.parametrize(("ip", "model"), [(None, "m"), ("1.1.1.1", None), (b"1.1.1.1", "m")])
def test_ap_connect_params_rejects_what_is_not_text(engine, ip, model):
    with pytest.raises(TypeError, match="argument '(ip|model)' must be str"):
        engine._ap_connect_params(ip, model)


def session(outputs=None, **by_command):
    return FakeApSession(FakeAp(outputs={**(outputs or {}), **by_command}), {})


def test_ap_send_command_returns_the_prompt_based_output(engine):
    conn = session(**{"show clock": "12:00"})
    assert engine._ap_send_command(conn, "show clock", 120.7) == "12:00"
    assert conn.calls == [("send_command", "show clock", 120)]


def test_ap_send_command_falls_back_to_timing_send_when_the_prompt_is_not_seen(engine):
    conn = session(
        {
            ("send_command", "show clock"): OSError("Pattern not detected: 'AP\\#' in output"),
            ("send_command_timing", "show clock"): "12:00 by timing",
        }
    )
    assert engine._ap_send_command(conn, "show clock", 180) == "12:00 by timing"
    assert conn.calls == [
        ("send_command", "show clock", 180),
        ("send_command_timing", "show clock", 180),
    ]


NOT_DETECTED = {
    ("send_command", "show clock"): OSError("Pattern not detected: 'AP\\#' in output"),
    ("send_command_timing", "show clock"): "12:00 by timing",
}

# The session's SSH channel (netmiko's `remote_conn`), and whether it shows a closed session.
CHANNELS = [
    ("closed", FakeChannel(closed=True), True),
    ("eof received", FakeChannel(eof_received=True), True),
    ("transport inactive", FakeChannel(transport=FakeTransport(active=False)), True),
    ("open", FakeChannel(), False),
    ("no transport", FakeChannel(transport=None), False),
    ("no channel", None, False),
    ("channel without signs", object(), False),
]


@pytest.mark.parametrize(
    ("channel", "closed"), [c[1:] for c in CHANNELS], ids=[c[0] for c in CHANNELS]
)
def test_ap_send_command_gives_a_closed_session_no_timing_fallback(engine, channel, closed):
    conn = session(NOT_DETECTED)
    conn.remote_conn = channel
    if not closed:
        assert engine._ap_send_command(conn, "show clock", 180) == "12:00 by timing"
        return
    with pytest.raises(ConnectionError, match="^Session closed by the device$") as raised:
        engine._ap_send_command(conn, "show clock", 180)
    assert raised.value.__cause__ is NOT_DETECTED[("send_command", "show clock")]
    assert conn.calls == [("send_command", "show clock", 180)]


@pytest.mark.parametrize(
    "error",
    [TimeoutError("Read timed out"), OSError("pattern not detected")],
    ids=["other message", "other case"],
)
def test_ap_send_command_other_failures_reach_the_caller(engine, error):
    conn = session(**{"show clock": error})
    with pytest.raises(type(error)) as raised:
        engine._ap_send_command(conn, "show clock", 180)
    assert raised.value is error
    assert [c[0] for c in conn.calls] == ["send_command"]


def test_ap_send_command_failure_of_the_fallback_reaches_the_caller(engine):
    conn = session(
        {
            ("send_command", "x"): OSError("Pattern not detected"),
            ("send_command_timing", "x"): ValueError("gone"),
        }
    )
    with pytest.raises(ValueError, match="gone"):
        engine._ap_send_command(conn, "x", 30)


def test_ap_send_command_rejects_a_command_that_is_not_text_before_sending(engine):
    conn = session()
    with pytest.raises(TypeError, match="argument 'cmd' must be str"):
        engine._ap_send_command(conn, None, 30)
    assert conn.calls == []


@pytest.mark.parametrize(("output", "ok"), [(None, True), ("", True), (b"x", False), (5, False)])
def test_ap_send_command_result_is_text_or_none(engine, output, ok):
    conn = session(x=output)
    if ok:
        assert engine._ap_send_command(conn, "x", 30) == output
    else:
        with pytest.raises(TypeError, match=r"_ap_send_command\(\) must return str"):
            engine._ap_send_command(conn, "x", 30)


def test_ap_send_command_is_a_static_method(sweep):
    fn = sweep.SweepCore._ap_send_command
    assert fn(session(x="out"), cmd="x", read_timeout=5) == "out"
    assert fn.__qualname__ == "SweepCore._ap_send_command"
    assert fn.__annotations__ == annotations(SWEEP_SURFACE["SweepCore._ap_send_command"])
