"""The AP inventory (fetch_full_ap_list): the controller's list, its narrowing for the flash
check, both list files and the log lines."""

import os

import pytest

from tests.fakes import CONNECT_LOG, read_bytes, text_file
from tests.public_surface import SWEEP_SURFACE, annotations

SUMMARY = "\r\n".join(
    [
        "Number of APs: 4",
        "",
        "AP Name  Slots AP Model       Ethernet MAC   Radio MAC      CC RD IP Address State",
        "----------------------------------------------------------------------------------",
        "AP-30    2     C9130AXI-B     aaaa.bbbb.0001 aaaa.bbbb.0101 US -B 10.0.0.30  Registered",
        "AP-20    2     C9120AXI-B     aaaa.bbbb.0002 aaaa.bbbb.0102 US -B 10.0.0.20  Registered",
        "AP-66    3     AIR-AP9166I-B  aaaa.bbbb.0003 aaaa.bbbb.0103 US -B 10.0.0.66  Registered",
        "AP-lc    2     c9130axi-b     aaaa.bbbb.0004 aaaa.bbbb.0104 US -B 10.0.0.31  Registered",
    ]
)
ALL = ["AP-30", "AP-20", "AP-66", "AP-lc"]
FLASH_MODELS = ["AP-30", "AP-66", "AP-lc"]


@pytest.fixture
def controller(session):
    session.replies["show ap summary"] = SUMMARY
    return session


def list_files(sweep, engine):
    return [
        os.path.join(sweep.CONFD, "ap_ip_list_all.txt"),
        os.path.join(engine.data_dir, "ap_ip_list_all.txt"),
    ]


@pytest.mark.parametrize(
    ("operation", "workflow", "names"),
    [
        ("WLC & AP", "AP Flash Checker", FLASH_MODELS),
        ("WLC & AP", "", ALL),
        ("WLC & AP", "AP Custom Cmd List", ALL),
        ("WLC & AP", "ap flash checker", ALL),
        ("AP only", "AP Flash Checker", ALL),
    ],
)
@pytest.mark.usefixtures("controller")
def test_narrowing_by_operation_and_workflow(engine, operation, workflow, names):
    engine.operation, engine.workflow = operation, workflow
    assert [row.name for row in engine.fetch_full_ap_list()] == names


@pytest.mark.usefixtures("controller")
def test_narrowing_follows_the_module_fragments(sweep, engine, monkeypatch):
    monkeypatch.setattr(sweep, "QCA_PREFIXES", ("9120",))
    engine.workflow = "AP Flash Checker"
    assert [row.name for row in engine.fetch_full_ap_list()] == ["AP-20"]


@pytest.mark.usefixtures("controller")
def test_a_fragment_that_is_not_text_fails_as_a_substring_test(sweep, engine, monkeypatch):
    monkeypatch.setattr(sweep, "QCA_PREFIXES", ("9120", 9130))
    engine.workflow = "AP Flash Checker"
    with pytest.raises(
        TypeError, match=r"^'in <string>' requires string as left operand, not int$"
    ):
        engine.fetch_full_ap_list()


def test_both_files_the_log_and_the_session(sweep, engine, controller, recorder):
    engine.workflow = "AP Flash Checker"
    rows = engine.fetch_full_ap_list()

    assert [(r.ip, r.model, r.name, r.site_tag) for r in rows] == [
        ("10.0.0.30", "C9130AXI-B", "AP-30", ""),
        ("10.0.0.66", "AIR-AP9166I-B", "AP-66", ""),
        ("10.0.0.31", "c9130axi-b", "AP-lc", ""),
    ]
    expected = text_file(
        "10.0.0.30 C9130AXI-B AP-30\n10.0.0.66 AIR-AP9166I-B AP-66\n10.0.0.31 c9130axi-b AP-lc\n"
    )
    confd_copy, run_copy = list_files(sweep, engine)
    assert read_bytes(confd_copy) == read_bytes(run_copy) == expected
    assert recorder.lines == [
        "[WLC] fetch_full_ap_list() starting...",
        "[MODE CHECK] operation=WLC & AP workflow=AP Flash Checker",
        *CONNECT_LOG,
        f"[WLC] Full AP list saved: {confd_copy} (3 APs)",
    ]
    assert controller.calls[1:] == [
        ("send_command", "show ap summary", {"read_timeout": 180}),
        ("disconnect",),
    ]


@pytest.mark.usefixtures("controller")
def test_a_second_call_replaces_both_files(sweep, engine):
    engine.fetch_full_ap_list()
    engine.workflow = "AP Flash Checker"
    engine.fetch_full_ap_list()
    for path in list_files(sweep, engine):
        assert read_bytes(path).count(b"\n") == len(FLASH_MODELS)


def test_controller_without_aps(sweep, engine, session, recorder):
    session.replies["show ap summary"] = "Number of APs: 0\n"
    assert engine.fetch_full_ap_list() == []
    for path in list_files(sweep, engine):
        assert read_bytes(path) == b""
    assert recorder.lines[-1].endswith(" (0 APs)")


def test_failing_summary_ends_before_the_disconnect(sweep, engine, session):
    session.replies["show ap summary"] = TimeoutError("Pattern not detected")
    with pytest.raises(TimeoutError):
        engine.fetch_full_ap_list()
    assert ("disconnect",) not in session.calls
    assert not any(os.path.exists(path) for path in list_files(sweep, engine))


def test_unencodable_model_fails_the_first_file_and_skips_the_second(sweep, engine, session):
    session.replies["show ap summary"] = (
        "AP-1 2 C91\ud80030 a b 10.0.0.1\nAP-2 2 C9130 a b 10.0.0.2"
    )
    with pytest.raises(UnicodeEncodeError):
        engine.fetch_full_ap_list()
    confd_copy, run_copy = list_files(sweep, engine)
    assert os.path.exists(confd_copy) and not os.path.exists(run_copy)


def test_method_annotations(sweep):
    expected = annotations(SWEEP_SURFACE["SweepCore.fetch_full_ap_list"])
    assert sweep.SweepCore.fetch_full_ap_list.__annotations__ == expected
