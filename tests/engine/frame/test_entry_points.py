"""The frame's module functions as callables: signatures, annotations and argument conventions."""

import inspect

import pytest

from tests.public_surface import SWEEP_SURFACE, annotations


class StrChild(str):
    pass


# The frame's functions: the surface table's entries before the scrambling of secrets.
FRAME_FUNCTIONS = list(SWEEP_SURFACE)[: list(SWEEP_SURFACE).index("_xor_bytes")]


@pytest.mark.parametrize("name", FRAME_FUNCTIONS)
def test_signature_and_annotations(sweep, name):
    fn = getattr(sweep, name)
    assert (fn.__name__, fn.__qualname__, fn.__module__) == (name, name, "SweepCore")
    assert str(inspect.signature(fn)) == SWEEP_SURFACE[name]
    assert fn.__annotations__ == annotations(SWEEP_SURFACE[name])
    if name != "get_app_base_dir":
        assert fn.__doc__ is None


# (function, the arguments with the checked one left out, the checked argument's name)
CHECKED_TEXT = [
    ("ensure_dir", {}, "path"),
    ("_safe_write_append", {"path": "unused/ap.log"}, "text"),
    ("_safe_filename", {}, "name"),
    ("_is_ipv4", {}, "s"),
]


@pytest.mark.parametrize(("name", "others", "checked"), CHECKED_TEXT)
@pytest.mark.parametrize("bad", [None, b"text", StrChild("text"), 1, ["text"]], ids=repr)
def test_text_arguments_accept_only_exact_str(
    sweep, tmp_path, monkeypatch, name, others, checked, bad
):
    work = tmp_path / "work"
    work.mkdir()
    monkeypatch.chdir(work)
    with pytest.raises(TypeError, match=rf"argument '{checked}' must be str"):
        getattr(sweep, name)(**others, **{checked: bad})
    assert list(work.iterdir()) == []  # refused before the body ran


@pytest.mark.parametrize(
    ("name", "args", "kwargs", "message"),
    [
        ("ensure_dir", (), {}, r"ensure_dir\(\) missing 1 required positional argument: 'path'"),
        ("today_data_dir", (1,), {}, r"takes 0 positional arguments but 1 was given"),
        ("_safe_write_append", ("p",), {}, r"missing 1 required positional argument: 'text'"),
        ("_safe_filename", ("a",), {"name": "b"}, r"got multiple values for argument 'name'"),
        ("ssh_port_open", ("h",), {"host": "h"}, r"got an unexpected keyword argument 'host'"),
        ("ssh_port_open", ("h", 22, 5, 1), {}, r"takes from 1 to 3 positional arguments but 4"),
    ],
)
def test_binding_errors(sweep, name, args, kwargs, message):
    with pytest.raises(TypeError, match=message):
        getattr(sweep, name)(*args, **kwargs)
