"""The AP selection: by site tag (filter_by_site_tag) against a fake controller, by model group
(filter_by_model_group), and the filtered AP list file (write_filtered_ap_list)."""

import os

import pytest

from tests.fakes import CONNECT_LOG, read_bytes, text_file
from tests.public_surface import SWEEP_SURFACE, annotations

TAG_SUMMARY = "Number of APs: 40\r\n\r\nAP Name  AP Mac          Site Tag Name\r\n" + "-" * 40
# What "show ap tag summary | inc site-A" gives: the controller's order, not the inventory's.
FILTERED = "\r\n".join(
    [
        "AP-3     aaaa.bbbb.0003  site-A",
        "AP-9     aaaa.bbbb.0009  site-A",
        "AP-1     aaaa.bbbb.0001  site-A",
    ]
)


@pytest.fixture
def rows(sweep):
    return [
        sweep.ApRow("10.0.0.1", "C9130AXI-B", "AP-1"),
        sweep.ApRow("10.0.0.2", "C9120AXI-B", "AP-2"),
        sweep.ApRow("10.0.0.3", "C9136I-B", "AP-3", "old-tag"),
    ]


@pytest.fixture
def controller(session):
    session.replies["show ap tag summary"] = TAG_SUMMARY
    session.replies["show ap tag summary | inc site-A"] = FILTERED
    return session


def tag_file(engine):
    return os.path.join(engine.data_dir, "aplist_tag.txt")


class TestSiteTag:
    def test_rows_in_the_controllers_order_carry_the_tag(self, engine, controller, rows, recorder):
        first, second, third = rows
        chosen, total = engine.filter_by_site_tag(rows, "site-A")
        assert [row.name for row in chosen] == ["AP-3", "AP-1"]
        assert chosen[0] is third and chosen[1] is first
        assert [row.site_tag for row in rows] == ["site-A", "", "site-A"]
        assert total == 40
        assert controller.calls[1:] == [
            ("send_command", "show ap tag summary", {"read_timeout": 180}),
            ("send_command", "show ap tag summary | inc site-A", {"read_timeout": 120}),
            ("disconnect",),
        ]
        assert recorder.lines == ["[WLC] filter_by_site_tag('site-A') starting...", *CONNECT_LOG]
        assert read_bytes(tag_file(engine)) == text_file(FILTERED + "\n")  # output unchanged

    @pytest.mark.parametrize("summary", ["AP Name  Site Tag Name", "Number of APs: 0"])
    def test_total_without_a_count_is_the_number_of_rows(self, engine, controller, rows, summary):
        controller.replies["show ap tag summary"] = summary
        assert engine.filter_by_site_tag(rows, "site-A")[1] == 3

    def test_a_later_row_of_the_same_name_is_the_one_chosen(self, sweep, engine, controller, rows):
        twin = sweep.ApRow("10.0.0.99", "C9130AXI-B", "AP-1")
        chosen, _ = engine.filter_by_site_tag([*rows, twin], "site-A")
        assert chosen[1] is twin and rows[0].site_tag == ""

    @pytest.mark.parametrize(
        ("full", "message"),
        [
            (True, r"^'site-Z' Site Tag Name Does not exists$"),
            (False, r"^WLC has no APs \(show ap summary returned 0 rows\)\.$"),
        ],
        ids=["unknown-tag", "empty-controller"],
    )
    def test_no_names_raise_and_write_nothing(self, engine, controller, rows, full, message):
        with pytest.raises(ValueError, match=message):
            engine.filter_by_site_tag(rows if full else [], "site-Z")
        assert controller.calls[-1] == ("disconnect",)
        assert not os.path.exists(tag_file(engine))

    def test_two_selections_append_both_outputs(self, engine, controller, rows):
        controller.replies["show ap tag summary | inc site-B"] = "AP-2  aaaa.bbbb.0002  site-B"
        engine.filter_by_site_tag(rows, "site-A")
        engine.filter_by_site_tag(rows, "site-B")
        expected = FILTERED + "\nAP-2  aaaa.bbbb.0002  site-B\n"
        assert read_bytes(tag_file(engine)) == text_file(expected)
        assert [row.site_tag for row in rows] == ["site-A", "site-B", "site-A"]

    @pytest.mark.parametrize(
        "tag", ["site-A\nreload", "site-A\r", "site\x00A", "site\x1bA", "site\x7f", "site\x85A"]
    )
    def test_control_characters_in_the_tag_never_reach_the_controller(
        self, engine, factory, recorder, rows, tag
    ):
        with pytest.raises(ValueError, match="^Site tag contains a control character$"):
            engine.filter_by_site_tag(rows, tag)
        assert (factory.calls, recorder.lines) == ([], [])

    def test_tags_sharing_a_prefix_select_their_own_aps(self, sweep, engine, controller):
        # The controller's "include" filter is a substring test: it lists the APs of every tag
        # that begins with the one asked for, and an AP whose name holds it.
        rows = [sweep.ApRow(f"10.0.2.{i}", "C9130AXI-B", f"AP-{i}") for i in range(1, 4)]
        rows.append(sweep.ApRow("10.0.2.9", "C9130AXI-B", "default-site-tag-ap"))
        controller.replies["show ap tag summary | inc default-site-tag"] = "\r\n".join(
            [
                "AP-1                 aaaa.bbbb.0001  default-site-tag-fabric  default-policy-tag",
                "AP-2                 aaaa.bbbb.0002  default-site-tag         default-policy-tag",
                "AP-3                 aaaa.bbbb.0003  default-site-tag-fabric  default-policy-tag",
                "default-site-tag-ap  aaaa.bbbb.0009  site-A                   default-policy-tag",
            ]
        )
        chosen, _ = engine.filter_by_site_tag(rows, "default-site-tag")
        assert [row.name for row in chosen] == ["AP-2"]
        assert [row.site_tag for row in rows] == ["", "default-site-tag", "", ""]

    @pytest.mark.parametrize("tag", ["", " ", "    ", "\u00a0", " \u3000 "])
    def test_a_tag_without_words_never_reaches_the_controller(
        self, engine, factory, recorder, rows, tag
    ):
        # An empty filter would select every AP of the controller.
        with pytest.raises(ValueError, match="^Site tag is empty$"):
            engine.filter_by_site_tag(rows, tag)
        assert (factory.calls, recorder.lines) == ([], [])
        assert [row.site_tag for row in rows] == ["", "", "old-tag"]

    def test_blanks_and_other_characters_are_sent_unchanged(self, engine, controller, rows):
        tag = "site A | x\u00e9"
        controller.replies[f"show ap tag summary | inc {tag}"] = f"AP-2  aaaa.bbbb.0002  {tag}"
        chosen, _ = engine.filter_by_site_tag(rows, tag)
        assert [row.name for row in chosen] == ["AP-2"]


GROUP_ROWS = ["C9130AXI-B", "C9120AXI-B", "C9136I-B", "AIR-AP9166I-B", "c9130axi-e"]


class TestModelGroup:
    @pytest.fixture
    def group_rows(self, sweep):
        return [sweep.ApRow(f"10.0.1.{i}", model, f"AP-{i}") for i, model in enumerate(GROUP_ROWS)]

    @pytest.mark.parametrize("label", ["All AP Models", "Wi-Fi 6E", "Series 913", ""])
    def test_labels_without_model_numbers_give_the_same_list(self, engine, group_rows, label):
        assert engine.filter_by_model_group(group_rows, label) is group_rows

    @pytest.mark.parametrize(
        ("label", "models"),
        [
            ("Catalyst 9130/9136", ["C9130AXI-B", "C9136I-B", "c9130axi-e"]),
            ("91309", ["C9130AXI-B", "c9130axi-e"]),
            ("91669120", ["C9120AXI-B", "AIR-AP9166I-B"]),
            ("9166 (Wi-Fi 6E)", ["AIR-AP9166I-B"]),
            ("9999", []),
            ("All AP Models 9120", ["C9120AXI-B"]),
        ],
        ids=["two-numbers", "five-digits", "eight-digits", "one-number", "none", "not-exact"],
    )
    def test_rows_whose_model_holds_a_number(self, engine, group_rows, label, models):
        chosen = engine.filter_by_model_group(group_rows, label)
        assert chosen is not group_rows
        assert [row.model for row in chosen] == models

    def test_unicode_digits_are_model_numbers(self, sweep, engine):
        row = sweep.ApRow("10.0.0.1", "C\u0669\u0661\u0663\u0660", "AP-1")
        assert engine.filter_by_model_group([row], "\u0669\u0661\u0663\u0660") == [row]

    def test_a_model_that_is_not_text(self, sweep, engine):
        with pytest.raises(TypeError, match="argument of type 'int' is not iterable"):
            engine.filter_by_model_group([sweep.ApRow("10.0.0.1", 9130, "AP-1")], "9130")


class TestFilteredList:
    def files(self, sweep, engine):
        return [
            os.path.join(sweep.CONFD, "ap_ip_list.txt"),
            os.path.join(engine.data_dir, "ap_ip_list.txt"),
        ]

    def test_lines_with_and_without_a_tag(self, sweep, engine):
        rows = [
            sweep.ApRow("10.1.1.5", "C9130AXI-B", "AP-5", "site-A"),
            sweep.ApRow("10.1.1.6", "C9120AXI-B", "AP-6"),
        ]
        path = engine.write_filtered_ap_list(rows)
        confd_copy, run_copy = self.files(sweep, engine)
        assert path == confd_copy
        expected = text_file("10.1.1.5 C9130AXI-B site-A\n10.1.1.6 C9120AXI-B\n")
        assert read_bytes(confd_copy) == read_bytes(run_copy) == expected

    def test_empty_list_empties_both_files(self, sweep, engine):
        for path in self.files(sweep, engine):
            with open(path, "w") as f:
                f.write("old\n")
        assert engine.write_filtered_ap_list([]) == self.files(sweep, engine)[0]
        assert [read_bytes(path) for path in self.files(sweep, engine)] == [b"", b""]

    def test_unencodable_text_fails_the_first_file_and_skips_the_second(self, sweep, engine):
        with pytest.raises(UnicodeEncodeError):
            engine.write_filtered_ap_list([sweep.ApRow("10.1.1.5", "C9130", "AP", "t\ud800")])
        confd_copy, run_copy = self.files(sweep, engine)
        assert os.path.exists(confd_copy) and not os.path.exists(run_copy)

    def test_selection_then_list(self, sweep, engine, controller, rows, recorder):
        chosen, _ = engine.filter_by_site_tag(rows, "site-A")
        engine.write_filtered_ap_list(chosen)
        expected = text_file("10.0.0.3 C9136I-B site-A\n10.0.0.1 C9130AXI-B site-A\n")
        assert read_bytes(self.files(sweep, engine)[0]) == expected
        assert recorder.lines[-1] == CONNECT_LOG[-1]  # the list itself logs nothing


@pytest.mark.parametrize(
    ("method", "args"),
    [
        ("filter_by_site_tag", ((), "site-A")),
        ("filter_by_site_tag", ([], None)),
        ("filter_by_model_group", (None, "9130")),
        ("filter_by_model_group", ([], b"9130")),
        ("write_filtered_ap_list", ((),)),
    ],
)
def test_arguments_must_be_exact_lists_and_text(engine, factory, method, args):
    with pytest.raises(TypeError, match=rf"SweepCore\.{method}\(\) argument '\w+' must be "):
        getattr(engine, method)(*args)
    assert factory.calls == []


def test_method_annotations(sweep):
    for method in ("filter_by_site_tag", "filter_by_model_group", "write_filtered_ap_list"):
        fn = getattr(sweep.SweepCore, method)
        assert fn.__annotations__ == annotations(SWEEP_SURFACE[f"SweepCore.{method}"])
