"""WlcParse: the parsers of controller output, checked on tables of outputs and against the plain
Python rules (wlc_parse_reference) on generated text."""

import random
from pathlib import Path

import pytest

from tests.oracles import wlc_parse_reference as ref
from tests.public_surface import SWEEP_SURFACE, annotations

REAL_OUTPUTS = Path(__file__).parent / "real_outputs"

# The line boundaries of str.splitlines() besides the line feed.
LINE_BOUNDARIES = ["\r\n", "\r", "\v", "\f", "\x1c", "\x1d", "\x1e", "\x85", "\u2028", "\u2029"]

SUMMARY = "\n".join(
    [
        "Number of APs: 2",
        "",
        "CC = Country Code",
        "AP Name   Slots AP Model    Ethernet MAC   Radio MAC      CC RD IP Address  State",
        "---------------------------------------------------------------------------------",
        "AP-7      2     C9130AXI-B  aaaa.bbbb.0001 aaaa.bbbb.0101 US -B 10.20.30.40 Registered",
        "AP-8      3     C9136I-B    aaaa.bbbb.0002 aaaa.bbbb.0102 US -B 10.20.30.41 Registered",
    ]
)
SUMMARY_ROWS = [
    ("10.20.30.40", "C9130AXI-B", "AP-7"),
    ("10.20.30.41", "C9136I-B", "AP-8"),
]


def rows_of(sweep, output):
    rows = sweep.WlcParse.parse_ap_summary(output)
    assert all(r.site_tag == "" for r in rows)
    return [(r.ip, r.model, r.name) for r in rows]


class TestHostname:
    @pytest.mark.parametrize(
        ("output", "hostname"),
        [
            ("WLC-9800-1 uptime is 2 weeks, 3 days, 4 hours, 5 minutes", "WLC-9800-1"),
            ("", "eWLC-9800"),
            ("uptime is 2 weeks", "eWLC-9800"),
            ("Cisco IOS XE\nA uptime is 1 day\nB uptime is 2 days", "A"),
            ("  \u3000WLC-2\u00a0 uptime is 5 minutes\r\n", "WLC-2"),
            ("WLC-3 Uptime is 1 day", "eWLC-9800"),
            ("WLC-4 uptime is\n", "eWLC-9800"),
        ],
        ids=[
            "plain",
            "empty",
            "no-blank-before",
            "first-wins",
            "unicode-blanks",
            "case",
            "no-blank-after",
        ],
    )
    def test_hostname_from_uptime(self, sweep, output, hostname):
        assert sweep.WlcParse.wlc_hostname_from_uptime(output) == hostname


class TestApSummary:
    def test_summary_with_count_legend_heading_and_rule(self, sweep):
        assert rows_of(sweep, SUMMARY) == SUMMARY_ROWS

    @pytest.mark.parametrize("boundary", LINE_BOUNDARIES)
    def test_every_line_boundary_cuts_lines(self, sweep, boundary):
        assert rows_of(sweep, SUMMARY.replace("\n", boundary)) == SUMMARY_ROWS

    @pytest.mark.parametrize(
        ("line", "rows"),
        [
            ("AP-1 2 M a b c d 10.0.0.9 Registered", [("10.0.0.9", "M", "AP-1")]),
            ("AP-1 C9120 10.0.0.9", []),
            ("AP-1 2 C9120 10.1.1 Registered", []),
            ("AP-1 2 C9120 0.0.0.0 Registered", [("0.0.0.0", "C9120", "AP-1")]),
            ("AP-1 2 C9120 010.1.1.1 10.1.1.2", [("10.1.1.2", "C9120", "AP-1")]),
            ("AP-1 2 C9120 10.1.1.1. 256.1.1.1 10.1.1.1:22", []),
            ("AP-1 2 C9120 \uff11.1.1.1 \u0661.1.1.1", []),
            ("10.9.9.9 2 C9120 x", [("10.9.9.9", "C9120", "10.9.9.9")]),
            ("  Number of APs 2 10.0.0.1", [("10.0.0.1", "APs", "Number")]),
            ("nUMBER OF APs 2 10.0.0.1", []),
            ("Number of APsX 2 10.0.0.1", []),
            ("AP-1\u00a02\u2003C9120\u30001.2.3.4", [("1.2.3.4", "C9120", "AP-1")]),
            ("\u0130Number of APs 1 1.2.3.4", [("1.2.3.4", "APs", "\u0130Number")]),
            ("\u212aAP 2 C9120 1.2.3.4", [("1.2.3.4", "C9120", "\u212aAP")]),
            ("AP-\ud800 2 C9120 1.2.3.4", [("1.2.3.4", "C9120", "AP-\ud800")]),
            ("----   ----", []),
        ],
        ids=[
            "eighth-column",
            "three-tokens",
            "short-quad",
            "zero-address",
            "leading-zero-skipped",
            "not-quads",
            "non-ascii-digits",
            "address-first",
            "indented-count-line",
            "count-line-any-case",
            "count-prefix-only",
            "unicode-blanks",
            "dotted-capital-i",
            "kelvin-sign",
            "lone-surrogate",
            "rule-with-gap",
        ],
    )
    def test_ap_line(self, sweep, line, rows):
        assert rows_of(sweep, line) == rows

    @pytest.mark.parametrize("name", ["show_ap_summary_1.txt", "show_ap_summary_2.txt"])
    def test_real_outputs(self, sweep, name):
        output = (REAL_OUTPUTS / name).read_text()
        assert rows_of(sweep, output) == ref.parse_ap_summary(output)
        assert rows_of(sweep, output.replace("\n", "\r\n")) == ref.parse_ap_summary(output)

    def test_real_output_rows(self, sweep):
        rows = rows_of(sweep, (REAL_OUTPUTS / "show_ap_summary_1.txt").read_text())
        assert rows == [("1.1.1.1", "9120AXI", "device-name")]

    def test_rows_are_made_by_the_module_record(self, sweep, monkeypatch):
        made = []

        def record(*fields):
            made.append(fields)
            return fields

        monkeypatch.setattr(sweep, "ApRow", record)
        assert sweep.WlcParse.parse_ap_summary(SUMMARY) == SUMMARY_ROWS
        assert made == SUMMARY_ROWS


class TestApCount:
    @pytest.mark.parametrize(
        ("output", "count"),
        [
            ("Number of APs: 42", 42),
            ("Number of APs: 0", 0),
            ("AP Name  Site Tag\nAP-1 site-A", None),
            ("", None),
            ("NUMBER OF APS in tag: 7", 7),
            ("Number of APs: none\nNumber of APs: 5\nNumber of APs: 6", 5),
            ("  Number of APs: 3", None),
            ("Number of APs: 007 and 8", 7),
            ("Number of APs: \u0661\u0662", 12),
            ("Number of APs: \uff13", 3),
            ("Number of APs: " + "9" * 40, int("9" * 40)),
            ("x\r\nNumber of APs: 4\r\n", 4),
            ("x\u2028Number of APs: 4", 4),
            ("\u0130Number of APs: 4", None),
            ("Number of APS\u212a: 4", 4),
        ],
        ids=[
            "count",
            "zero",
            "no-count-line",
            "empty",
            "upper-case",
            "first-with-digits",
            "indented",
            "leading-zeros",
            "arabic-indic-digits",
            "fullwidth-digit",
            "big-number",
            "crlf",
            "line-separator",
            "dotted-capital-i",
            "kelvin-after-prefix",
        ],
    )
    def test_total_ap_count(self, sweep, output, count):
        got = sweep.WlcParse.parse_total_ap_cnt_from_tag_summary(output)
        assert got == count and type(got) is type(count)


class TestApNames:
    TAG_SUMMARY = "\r\n".join(
        [
            "Number of APs: 5",
            "",
            "AP Name      AP Mac          Site Tag Name   Policy Tag Name",
            "-------------------------------------------------------------",
            "AP-1         aaaa.bbbb.0001  site-A          default-policy-tag",
            "AP-2         aaaa.bbbb.0002  site-AB         default-policy-tag",
            "site-A-lobby aaaa.bbbb.0003  site-B          default-policy-tag",
            "AP-4         aaaa.bbbb.0004  SITE-A          default-policy-tag",
            "AP-1         aaaa.bbbb.0001  site-A          default-policy-tag",
        ]
    )

    @pytest.mark.parametrize(
        ("tag", "names"),
        [
            ("site-A", ["AP-1"]),
            ("site-B", ["site-A-lobby"]),
            ("Site-A", []),
            ("", ["AP", "AP-1", "AP-2", "site-A-lobby", "AP-4"]),
            ("Number of APs", []),
            ("---", []),
        ],
        ids=["whole-field", "other-name", "case-differs", "empty-tag", "count-line", "rule"],
    )
    def test_names_from_tag_summary(self, sweep, tag, names):
        assert sweep.WlcParse.parse_ap_names_from_tag_summary(self.TAG_SUMMARY, tag) == names

    # Tags that share a prefix, a tag that begins an AP name, tags of several words.
    TAGS_SUMMARY = "\n".join(
        [
            "AP Name         AP Mac          Site Tag Name            Policy Tag Name",
            "LAB-1           aaaa.bbbb.0001  default-site-tag         default-policy-tag",
            "LAB-2           aaaa.bbbb.0002  default-site-tag-fabric  default-policy-tag",
            "site-A-lobby    aaaa.bbbb.0003  site-AB                  default-policy-tag",
            "site-A-2        aaaa.bbbb.0004  site-A                   default-policy-tag",
            "EAST-1          aaaa.bbbb.0005  Floor 2 'East'           default-policy-tag",
            "EAST-2          aaaa.bbbb.0006  Floor 2 'East'           default-policy-tag",
            "WEST-1          aaaa.bbbb.0007  Floor 2 West             default-policy-tag",
            "LOBBY-1         aaaa.bbbb.0008  Floor\t2\u00a0'East'       default-policy-tag",
        ]
    )

    @pytest.mark.parametrize(
        ("tag", "names"),
        [
            ("default-site-tag", ["LAB-1"]),
            ("default-site-tag-fabric", ["LAB-2"]),
            ("site-A", ["site-A-2"]),
            ("site-AB", ["site-A-lobby"]),
            ("site", []),
            ("site-A-lobby", []),
            ("LAB", []),
            ("Floor 2 'East'", ["EAST-1", "EAST-2", "LOBBY-1"]),
            ("  Floor   2 'East' ", ["EAST-1", "EAST-2", "LOBBY-1"]),
            ("Floor 2", ["EAST-1", "EAST-2", "WEST-1", "LOBBY-1"]),
            ("Floor 'East'", []),
            ("'East' 2 Floor", []),
            ("Floor 2 East", []),
            ("floor 2 'east'", []),
            ("DEFAULT-SITE-TAG", []),
        ],
        ids=[
            "shorter-of-two",
            "longer-of-two",
            "tag-begins-an-ap-name",
            "tag-beginning-with-another",
            "part-of-a-tag",
            "an-ap-name",
            "part-of-ap-names",
            "words",
            "words-spaced-otherwise",
            "words-next-to-each-other",
            "words-apart",
            "words-out-of-order",
            "word-differs",
            "words-case-differs",
            "case-differs",
        ],
    )
    def test_names_of_the_fields_equal_to_the_tag(self, sweep, tag, names):
        assert sweep.WlcParse.parse_ap_names_from_tag_summary(self.TAGS_SUMMARY, tag) == names
        assert ref.parse_ap_names_from_tag_summary(self.TAGS_SUMMARY, tag) == names


class TestCallable:
    @pytest.mark.parametrize(
        "method",
        [
            "wlc_hostname_from_uptime",
            "parse_ap_summary",
            "parse_total_ap_cnt_from_tag_summary",
            "parse_ap_names_from_tag_summary",
        ],
    )
    def test_static_methods(self, sweep, method):
        fn = getattr(sweep.WlcParse, method)
        assert isinstance(sweep.WlcParse.__dict__[method], staticmethod)
        assert fn.__qualname__ == f"WlcParse.{method}"
        assert fn.__module__ == "SweepCore"
        assert fn.__annotations__ == annotations(SWEEP_SURFACE[f"WlcParse.{method}"])
        assert getattr(sweep.WlcParse(), method) is fn

    class Text(str):
        pass

    @pytest.mark.parametrize("bad", [None, b"Number of APs: 1", Text("x"), 5])
    def test_only_exact_text(self, sweep, bad):
        parse = sweep.WlcParse
        for call in (
            lambda: parse.wlc_hostname_from_uptime(bad),
            lambda: parse.parse_ap_summary(bad),
            lambda: parse.parse_total_ap_cnt_from_tag_summary(bad),
            lambda: parse.parse_ap_names_from_tag_summary(bad, "t"),
            lambda: parse.parse_ap_names_from_tag_summary("t", bad),
        ):
            with pytest.raises(TypeError, match="argument '(output|site_tag)' must be str"):
                call()

    def test_keyword_arguments(self, sweep):
        names = sweep.WlcParse.parse_ap_names_from_tag_summary(site_tag="b", output="a b\nc d")
        assert names == ["a"]


# Pieces of generated controller output: tokens that the rules look at, and the awkward characters
# (non-ASCII blanks and line boundaries, characters whose lower() is ASCII, other digits).
PIECES = [
    "AP-1", "AP-2", "ap-1", "C9130AXI-B", "AIR-AP9166I-B", "site-A", "site-AB", "10.0.0.1",
    "192.168.1.254", "0.0.0.0", "256.1.1.1", "10.1.1", "010.1.1.1", "1.2.3.4.", "Number of APs",
    "NUMBER OF APS: ", "number of aps", "-", "---", "uptime is", " uptime is ", "42",
    "\u0661\u0662",
    "\uff17", "\u0130", "\u212a", "\u00df", "\u03a3", "\u00e9", "\ud800", "\x00", " ", "  ", "\t",
    "\u00a0", "\u2003", "\u3000", "\x1f", "\n", "\n", "\r\n", "\r", "\v", "\f", "\x1c", "\x1e",
    "\x85", "\u2028", "\u2029",
]  # fmt: skip


def generated_outputs(seed, count, pieces_per_output):
    rng = random.Random(seed)
    for _ in range(count):
        yield "".join(rng.choice(PIECES) for _ in range(rng.randrange(pieces_per_output)))


@pytest.mark.parametrize(("count", "size"), [(400, 60), (3, 20000)], ids=["small", "large"])
def test_parsers_agree_with_plain_python(sweep, count, size):
    parse = sweep.WlcParse
    for output in generated_outputs(seed=size, count=count, pieces_per_output=size):
        assert parse.wlc_hostname_from_uptime(output) == ref.wlc_hostname_from_uptime(output)
        assert [
            (r.ip, r.model, r.name) for r in parse.parse_ap_summary(output)
        ] == ref.parse_ap_summary(output)
        assert parse.parse_total_ap_cnt_from_tag_summary(
            output
        ) == ref.parse_total_ap_cnt_from_tag_summary(output)
        for tag in ("site-A", "", "1", "\u00a0", "\u0130", "site-A 42", " AP-1\tsite-AB "):
            assert parse.parse_ap_names_from_tag_summary(
                output, tag
            ) == ref.parse_ap_names_from_tag_summary(output, tag)
