"""The order of the engine class's methods, through the test-only probe module."""

import _airtrace_probe as probe
import pytest


class TestEngineClass:
    @pytest.mark.parametrize(
        ("bound", "ordered"),
        [
            (
                ["run_ap_poller", "shutdown", "__init__", "_log"],
                ["__init__", "_log", "shutdown", "run_ap_poller"],
            ),
            (
                ["extra", "_progress", "other", "__init__"],
                ["__init__", "_progress", "extra", "other"],
            ),
            ([], []),
        ],
    )
    def test_methods_in_their_order_of_definition_then_the_rest(self, bound, ordered):
        assert probe.engine_method_order(bound) == ordered
