"""The namespace of BootAudit, its function objects and their argument rules."""

import inspect
import os
import re
import string
import typing
from datetime import datetime
from pathlib import Path

import pytest

from tests.public_surface import BOOTAUDIT_SURFACE, annotations

FUNCTIONS = BOOTAUDIT_SURFACE


def parameter_of(name):
    """The one parameter of a reader or of analyze_logs."""
    [param] = [key for key in annotations(FUNCTIONS[name]) if key != "return"]
    return param


def test_namespace_holds_the_imports_then_the_functions_in_order(ba):
    names = [n for n in vars(ba) if not n.startswith("__")]
    assert names == [
        "os", "re", "string", "datetime", "Dict", "List", "Optional", "Tuple", *FUNCTIONS
    ]  # fmt: skip
    assert (ba.os, ba.re, ba.string, ba.datetime) == (os, re, string, datetime)
    typing_names = ("Dict", "List", "Optional", "Tuple")
    assert all(getattr(ba, n) is getattr(typing, n) for n in typing_names)
    assert not hasattr(ba, "FLASH_ALLOWED_MODELS")


@pytest.mark.parametrize("name", FUNCTIONS)
def test_function_carries_text_annotations_and_signature(ba, name):
    fn = getattr(ba, name)
    param = parameter_of(name)
    assert fn.__annotations__ == annotations(FUNCTIONS[name])
    assert (fn.__name__, fn.__qualname__, fn.__module__) == (name, name, "BootAudit")
    assert list(inspect.signature(fn).parameters) == [param]


class StrSubclass(str):
    pass


@pytest.mark.parametrize("name", FUNCTIONS)
@pytest.mark.parametrize("value", [b"ap.log", Path("ap.log"), None, StrSubclass("ap.log"), 3])
def test_non_text_argument_raises_type_error(ba, name, value):
    with pytest.raises(
        TypeError, match=f"{name}\\(\\) argument '{parameter_of(name)}' must be str"
    ):
        getattr(ba, name)(value)


def test_argument_by_keyword_and_arity_errors(ba, write_log):
    path = write_log("Cisco AP Software, (ap1g6), x\n")
    assert ba.ap_model_from_log(path=path) == ("(ap1g6)", True)
    assert ba.ap_ip_from_run_header(fp=path) == ""
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'path'"):
        ba.ap_model_from_log()
    with pytest.raises(TypeError, match="takes 1 positional argument but 2 were given"):
        ba.ap_model_from_log(path, path)
    with pytest.raises(TypeError, match="got an unexpected keyword argument 'fp'"):
        ba.ap_model_from_log(fp=path)
