"""pyglue's callable type: Python function attributes, argument binding and conventions."""

import inspect
import types
from collections import OrderedDict
from decimal import Decimal
from fractions import Fraction

import _airtrace_probe as probe
import pytest


# Python twins of the probes: the interpreter's own behaviour is the expected one.
def sample(host, user: "str", port: "int" = 22, label="x") -> "str":
    return (host, user, port, label)


def no_args():
    return ()


def one(a):
    return (a,)


def three(a, b, c):
    return (a, b, c)


def outcome(fn, args, kwargs):
    try:
        return fn(*args, **kwargs)
    except TypeError as e:
        return f"TypeError: {e}"


BINDINGS = [
    ("sample", ("h", "u"), {}),
    ("sample", ("h", "u", 23, "L"), {}),
    ("sample", (), {"label": "L", "user": "u", "host": "h"}),
    ("sample", ("h",), {"user": "u", "label": "L"}),
    ("sample", ("h",), {}),
    ("sample", (), {}),
    ("sample", (), {"user": "u"}),
    ("sample", ("h", "u", 1, "l", "extra"), {}),
    ("sample", ("h", "u"), {"host": "again"}),
    ("sample", ("h", "u"), {"bogus": 1}),
    ("no_args", (1,), {}),
    ("no_args", (1, 2), {}),
    ("no_args", (), {"a": 1}),
    ("one", (), {}),
    ("one", (1, 2), {}),
    ("one", (), {"a": 1}),
    ("three", (), {}),
    ("three", (1,), {"c": 3}),
    ("three", (1, 2, 3, 4), {}),
]


@pytest.mark.parametrize(("name", "args", "kwargs"), BINDINGS)
def test_binding_and_its_errors_match_a_python_function(name, args, kwargs):
    assert outcome(getattr(probe, name), args, kwargs) == outcome(globals()[name], args, kwargs)


@pytest.mark.parametrize(("args", "kwargs"), [(("h", "u", 1, "l", 5), {"bogus": 1})])
def test_keyword_errors_take_precedence_over_too_many_positionals(args, kwargs):
    assert outcome(probe.sample, args, kwargs) == outcome(sample, args, kwargs)


def test_function_attributes_are_those_of_a_python_function():
    fn = probe.sample
    assert (fn.__name__, fn.__qualname__, fn.__module__) == ("sample", "sample", "_airtrace_probe")
    assert fn.__doc__ is None
    assert probe.documented.__doc__ == "Says what it does."
    assert fn.__annotations__ == {"user": "str", "port": "int", "return": "str"}
    assert probe.no_args.__annotations__ == {}
    assert probe.take_rows.__annotations__ == {"value": "List[ApRow]", "return": "List[str]"}
    assert probe.take_row.__annotations__ == {"value": "ApRow"}
    assert repr(fn).startswith("<function sample at 0x")
    fn.__dict__["marker"] = 1
    assert fn.marker == 1
    assert callable(fn) and not isinstance(fn, types.FunctionType)


def test_signature_lists_parameters_defaults_and_annotations():
    assert inspect.signature(probe.sample) == inspect.signature(sample)
    assert (
        str(inspect.signature(probe.sample))
        == "(host, user: 'str', port: 'int' = 22, label='x') -> 'str'"
    )
    assert str(inspect.signature(probe.no_args)) == "()"
    assert all(
        p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD
        for p in inspect.signature(probe.sample).parameters.values()
    )


def bare_engine(SweepCore, log):
    """An engine object without its constructor, which needs the whole engine."""
    eng = object.__new__(SweepCore.SweepCore)
    eng.log_cb = log.append
    return eng


class TestMethods:
    def test_engine_method_binds_to_its_instance(self, sweep):
        SweepCore = sweep
        log = []
        eng = bare_engine(SweepCore, log)
        method = eng._log
        assert isinstance(method, types.MethodType)
        assert method.__self__ is eng and method.__func__ is SweepCore.SweepCore.__dict__["_log"]
        method("bound")
        SweepCore.SweepCore._log(eng, "unbound")
        eng._log(msg="keyword")
        assert log == ["bound", "unbound", "keyword"]
        assert SweepCore.SweepCore._log.__qualname__ == "SweepCore._log"
        assert SweepCore.SweepCore._log.__module__ == "SweepCore"

    def test_bound_method_signature_has_no_self(self, sweep):
        eng = bare_engine(sweep, [])
        assert str(inspect.signature(eng._log)) == "(msg: 'str')"
        assert str(inspect.signature(type(eng)._log)) == "(self, msg: 'str')"

    def test_missing_argument_of_a_method_counts_self_as_python_does(self, sweep):
        eng = bare_engine(sweep, [])

        class Twin:
            def _log(self, msg):
                pass

        Twin._log.__qualname__ = "SweepCore._log"
        missing = "missing 1 required positional argument: 'msg'"
        with pytest.raises(TypeError, match=missing) as ours:
            eng._log()
        with pytest.raises(TypeError, match=missing) as python:
            Twin()._log()
        assert str(ours.value) == str(python.value)

    def test_function_in_a_class_binds_like_a_python_function(self):
        class Host:
            plain = probe.sample
            static = staticmethod(probe.sample)

        host = Host()
        assert host.plain("u") == (host, "u", 22, "x")
        assert host.static("h", "u") == ("h", "u", 22, "x")
        assert Host.static("h", "u", port=1) == ("h", "u", 1, "x")
        assert (
            str(inspect.signature(host.plain))
            == "(user: 'str', port: 'int' = 22, label='x') -> 'str'"
        )


class StrChild(str):
    pass


class BytesChild(bytes):
    pass


class ListChild(list):
    pass


EXACT_TYPES = [
    (probe.take_str, "text", [None, b"text", StrChild("text"), 1, ["text"]]),
    (
        probe.take_bytes,
        b"raw",
        [None, "raw", bytearray(b"raw"), BytesChild(b"raw"), memoryview(b"r")],
    ),
    (probe.take_list, ["a"], [None, ("a",), ListChild(["a"]), "a", {"a": 1}]),
    (probe.take_dict, {"a": 1}, [None, OrderedDict(a=1), [("a", 1)], "a"]),
    (probe.take_rows, [], [None, (), ListChild()]),
]


@pytest.mark.parametrize(
    ("fn", "good", "bad_values"), EXACT_TYPES, ids=lambda v: getattr(v, "__name__", "")
)
def test_exact_type_conventions_accept_the_type_and_nothing_else(fn, good, bad_values):
    assert fn(good) is good
    assert fn(value=good) is good
    for bad in bad_values:
        with pytest.raises(TypeError, match=rf"^{fn.__name__}\(\) argument 'value' must be "):
            fn(bad)


def test_unchecked_parameters_take_anything():
    marker = object()
    assert probe.take_row(marker) is marker
    assert probe.take_row(None) is None
    assert probe.sample(None, "u", 1, None) == (None, "u", 1, None)


@pytest.mark.parametrize(
    ("value", "expected"),
    [
        (5, 5),
        (-7, -7),
        (2**80, 2**80),
        (5.9, 5),
        (-5.9, -5),
        (True, 1),
        (False, 0),
        (Decimal("7.5"), 7),
        (Fraction(9, 2), 4),
    ],
)
def test_int_convention_converts_other_numbers_with_int(value, expected):
    got = probe.take_int(value)
    assert got == expected and type(got) is int


def test_int_convention_passes_an_exact_int_unchanged():
    big = 10**30
    assert probe.take_int(big) is big


@pytest.mark.parametrize(
    ("value", "error"),
    [
        ("5", TypeError),
        (None, TypeError),
        (b"5", TypeError),
        ([5], TypeError),
        (1j, TypeError),  # a number that int() refuses
        (float("nan"), ValueError),  # int()'s own errors pass through
        (float("inf"), OverflowError),
    ],
)
def test_int_convention_rejects_what_int_rejects(value, error):
    with pytest.raises(
        error, match=r"argument 'value' must be int|int\(\) argument must be|cannot convert"
    ):
        probe.take_int(value)


def test_default_values_follow_their_convention():
    assert probe.sample("h", "u") == ("h", "u", 22, "x")
    assert probe.sample("h", "u", 80.7) == ("h", "u", 80, "x")


@pytest.mark.parametrize(
    ("kind", "error"),
    [
        ("ValueError", ValueError),
        ("TypeError", TypeError),
        ("RuntimeError", RuntimeError),
        ("other", RuntimeError),  # any other C++ exception
    ],
)
def test_pure_errors_become_their_python_exceptions(kind, error):
    with pytest.raises(error, match="caf\u00e9 failed") as raised:
        probe.raise_error(kind, "caf\u00e9 failed")
    assert type(raised.value) is error
    assert str(raised.value) == "caf\u00e9 failed"


@pytest.mark.parametrize(
    ("kind", "error", "errno"),
    [("FileNotFoundError", FileNotFoundError, 2), ("PermissionError", PermissionError, 13)],
)
def test_pure_os_errors_carry_errno_and_file_name(kind, error, errno):
    with pytest.raises(error) as raised:
        probe.raise_error(kind, "dir/caf\u00e9\ud800")
    assert raised.value.errno == errno
    assert raised.value.filename == "dir/caf\u00e9\ud800"
