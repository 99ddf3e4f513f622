"""The pure rules of the engine object, the configuration store, the paths and the controller
operations, through the test-only probe module."""

import _airtrace_probe as probe
import pytest


class TestRunFolderNumbering:
    @pytest.mark.parametrize(
        ("name", "text"),
        [
            ("RUN3", "3"),
            ("RUN2RUN3", "23"),
            ("RUNUN", "UN"),
            ("RUN", ""),
            ("RUN 5", " 5"),
            ("RUN\u0665", "\u0665"),
            ("run9", None),
            ("xRUN7", None),
            ("Run4", None),
        ],
    )
    def test_run_number_text(self, name, text):
        assert probe.run_number_text(name) == text

    @pytest.mark.parametrize(
        ("numbers", "following"),
        [
            ([], "1"),
            (["1", "2", "10"], "11"),
            (["10", "9"], "11"),
            (["0"], "1"),
            (["999"], "1000"),
            (["-3"], "-2"),
            (["-1"], "0"),
            (["-100"], "-99"),
            (["-12", "-3"], "-2"),
            (["5", "-7"], "6"),
            (["99999999999999999999"], "100000000000000000000"),
            (["123456789012345678901234567890", "9"], "123456789012345678901234567891"),
        ],
    )
    def test_next_run_number_is_the_largest_plus_one(self, numbers, following):
        assert probe.next_run_number(numbers) == following

    @pytest.mark.parametrize(
        ("sessions", "threads"), [(0, 0), (1, 0), (2, 2), (32, 32), (33, 32), (1000, 32)]
    )
    def test_shutdown_ends_sessions_side_by_side_up_to_32(self, sessions, threads):
        assert probe.session_ending_threads(sessions) == threads

    @pytest.mark.parametrize(
        ("items", "failures", "taken", "first"),
        [
            (0, [], [], None),
            (3, [], [0, 1, 2], None),
            (2, ["first", "second"], [0, 1], "first"),
        ],
    )
    def test_shutdown_hands_out_each_session_once_and_keeps_the_first_error(
        self, items, failures, taken, first
    ):
        assert probe.shared_work_hand_out(items, failures) == (taken, first)


class TestPaths:
    @pytest.mark.parametrize(
        ("folder", "parent", "ancestors", "index"),
        [
            ("MacOS", "Contents", 5, 3),
            ("MacOS", "Contents", 4, 3),
            ("MacOS", "Contents", 3, 2),
            ("MacOS", "contents", 5, None),
            ("macos", "Contents", 5, None),
            ("Tool", "Apps", 3, None),
        ],
    )
    def test_bundle_base_ancestor(self, folder, parent, ancestors, index):
        assert probe.bundle_base_ancestor(folder, parent, ancestors) == index

    @pytest.mark.parametrize(
        ("date", "names"),
        [
            ((2025, 3, 5), ["2025", "03", "05"]),
            ((2026, 12, 31), ["2026", "12", "31"]),
            ((999, 1, 9), ["0999", "01", "09"]),
        ],
    )
    def test_date_folder_names(self, date, names):
        assert probe.date_folder_names(*date) == names


EMPTY_LEGACY = [
    ("WLC", [("WlcIpaddr", ""), ("wlc_user", ""), ("wlc_pasw", "")]),
    ("AP", [("ap_user", ""), ("ap_pasw", ""), ("ap_enable", "")]),
    (
        "FTP",
        [
            ("ftp_addr", ""),
            ("ftp_path", ""),
            ("ftp_user", ""),
            ("ftp_pasw", ""),
            ("scp_port", "22"),
        ],
    ),
]


class TestConfigurationStore:
    def test_legacy_file_gives_the_eleven_keys_in_their_order(self):
        text = (
            "# a comment: not a setting\r\n"
            "scp_port = 2222\n"
            "  WlcIpaddr: 10.0.0.1  \n"
            "ap_user = admin\r"
            "ftp_pasw: a=b:c\n"
            "wlc_user: first\n"
            "wlc_user: second\n"
            "unknown: dropped\n"
            "wlc_pasw=x:y\n"
            "no delimiter\n"
        )
        assert probe.convert_legacy_config(text) == [
            ("WLC", [("WlcIpaddr", "10.0.0.1"), ("wlc_user", "second"), ("wlc_pasw", "")]),
            ("AP", [("ap_user", "admin"), ("ap_pasw", ""), ("ap_enable", "")]),
            (
                "FTP",
                [
                    ("ftp_addr", ""),
                    ("ftp_path", ""),
                    ("ftp_user", ""),
                    ("ftp_pasw", "a=b:c"),
                    ("scp_port", "2222"),
                ],
            ),
        ]

    @pytest.mark.parametrize("text", ["", "\n\n", "# only a comment\n", "WLCIPADDR: 10.0.0.1\n"])
    def test_legacy_file_without_known_keys(self, text):
        assert probe.convert_legacy_config(text) == EMPTY_LEGACY

    @pytest.mark.parametrize(
        ("key", "secret"),
        [
            ("wlc_pasw", True),
            ("AP_PASW", True),
            ("EnableSecret", True),
            ("host_Password_2", True),
            ("\u0130enable", True),
            ("wlc_user", False),
            ("pass_word", False),
            ("", False),
        ],
    )
    def test_secret_keys(self, key, secret):
        assert probe.is_secret_key(key) is secret

    @pytest.mark.parametrize(
        ("sections", "options", "steps", "added", "renamed"),
        [
            (
                [],
                [],
                [
                    ("add_section", "WLC"),
                    ("add_section", "AP"),
                    ("add_section", "FTP"),
                    ("set", "FTP", "scp_port", "22"),
                ],
                True,
                False,
            ),
            (["WLC", "FTP"], [("FTP", "scp_port")], [("add_section", "AP")], True, False),
            (
                ["WLC", "AP", "FTP"],
                [("FTP", "scp_port"), ("WLC", "wlcipaddr")],
                [("rename", "WLC", "wlcipaddr", "wlc_ip")],
                False,
                True,
            ),
            (["WLC", "AP", "FTP"], [("FTP", "scp_port"), ("WLC", "wlc_ip")], [], False, False),
        ],
    )
    def test_defaults_and_the_old_address_key(self, sections, options, steps, added, renamed):
        assert probe.store_defaults(sections, options) == (steps, added, renamed)

    @pytest.mark.parametrize(
        ("existing", "modes"),
        [
            (None, (0o600, 0o600)),
            (0o644, (0o600, 0o644)),
            (0o640, (0o600, 0o640)),
            (0o400, (0o400, 0o400)),
            (0o4755, (0o600, 0o4755)),
            (0o000, (0o000, 0o000)),
        ],
    )
    def test_save_modes_never_widen_the_temporary(self, existing, modes):
        assert probe.save_modes(existing) == modes


class TestControllerRules:
    @pytest.mark.parametrize(
        ("operation", "workflow", "narrows"),
        [
            ("WLC & AP", "AP Flash Checker", True),
            ("WLC & AP", "", False),
            ("WLC & AP", "ap flash checker", False),
            ("WLC & AP ", "AP Flash Checker", False),
            ("AP only", "AP Flash Checker", False),
        ],
    )
    def test_flash_check_narrowing(self, operation, workflow, narrows):
        assert probe.narrows_to_flash_models(operation, workflow) is narrows

    @pytest.mark.parametrize(
        ("label", "numbers"),
        [
            ("All AP Models", None),
            ("Wi-Fi 6E", None),
            ("913", None),
            ("9130 / 9136", ["9130", "9136"]),
            ("C91305", ["9130"]),
            ("91309136", ["9130", "9136"]),
            ("1234567", ["1234"]),
            ("All AP Models 9130", ["9130"]),
            ("\u0669\u0661\u0663\u0660", ["\u0669\u0661\u0663\u0660"]),
        ],
    )
    def test_model_group_numbers(self, label, numbers):
        assert probe.model_group_numbers(label) == numbers

    @pytest.mark.parametrize(
        ("models", "distinct", "of_line"),
        [
            ([], [], []),
            (
                ["C9130AXI", "C9120", "C9130AXI", "\udcff"],
                ["C9130AXI", "C9120", "\udcff"],
                [0, 1, 0, 2],
            ),
        ],
    )
    def test_one_model_text_per_distinct_model(self, models, distinct, of_line):
        assert probe.distinct_models(models) == (distinct, of_line)

    @pytest.mark.parametrize(
        ("tag", "refusal"),
        [
            ("site-A", None),
            ("site A", None),
            ("", "Site tag is empty"),
            ("   ", "Site tag is empty"),
            ("\u3000", "Site tag is empty"),
            ("a\nb", "Site tag contains a control character"),
            ("a\x85b", "Site tag contains a control character"),
            ("a\x7f", "Site tag contains a control character"),
        ],
    )
    def test_site_tag_refusal(self, tag, refusal):
        assert probe.site_tag_refusal(tag) == refusal
