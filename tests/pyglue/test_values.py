"""pyglue's value steps and module-name lookups against the runtime's own statements."""

import builtins

import _airtrace_probe as probe
import pytest


def python_unpack(value, count):
    """`a, b, ... = value` for `count` names, run by the runtime itself."""
    names = ", ".join(f"v{i}" for i in range(count)) + ","
    scope = {"value": value}
    exec(f"{names} = value\nresult = ({names})", scope)
    return scope["result"]


def outcome(step, *args):
    try:
        return ("ok", step(*args))
    except Exception as e:  # noqa: BLE001 - the error itself is the result compared
        return (type(e), str(e))


def endless():
    while True:
        yield 1


def failing_after_one():
    yield 1
    raise KeyError("from the iterator")


UNPACK_CASES = [
    ((1, 2), 2),
    ([1, 2], 2),
    ("ab", 2),
    ({"a": 1, "b": 2}, 2),
    ((1,), 2),
    ((), 2),
    ((1, 2, 3), 2),
    ((1, 2, 3, 4), 4),
    (None, 2),
    (7, 2),
]


@pytest.mark.parametrize(("value", "count"), UNPACK_CASES)
def test_unpack_matches_the_runtime(value, count):
    assert outcome(probe.unpack, value, count) == outcome(python_unpack, value, count)


@pytest.mark.parametrize(
    "make",
    [lambda: iter([1, 2]), lambda: iter([]), endless, failing_after_one],
    ids=["two", "empty", "endless", "failing"],
)
@pytest.mark.parametrize("count", [1, 2])
def test_unpack_of_an_iterator_stops_or_fails_as_the_runtime_does(make, count):
    assert outcome(probe.unpack, make(), count) == outcome(python_unpack, make(), count)


class Recorder:
    """A context manager that records its calls and may suppress the body's error."""

    def __init__(self, suppress=False, exit_error=None):
        self.events = []
        self.suppress = suppress
        self.exit_error = exit_error

    def __enter__(self):
        self.events.append("enter")
        return "value"

    def __exit__(self, kind, value, trace):
        self.events.append(("exit", kind, str(value) if value else None, trace is not None))
        if self.exit_error:
            raise self.exit_error
        return self.suppress


def python_with(manager, body):
    with manager as value:
        body(value)


def ok_body(value):
    assert value == "value"


def failing_body(value):
    raise ValueError("from the body")


@pytest.mark.parametrize(
    ("body", "suppress", "exit_error"),
    [
        (ok_body, False, None),
        (failing_body, False, None),
        (failing_body, True, None),
        (failing_body, False, OSError("from close")),
        (ok_body, False, OSError("from close")),
    ],
)
def test_with_block_follows_the_with_statement(body, suppress, exit_error):
    native, runtime = Recorder(suppress, exit_error), Recorder(suppress, exit_error)
    assert outcome(probe.with_block, native, body) == outcome(python_with, runtime, body)
    assert native.events == runtime.events


def test_global_lookups_choose_the_builtins_fallback_explicitly():
    namespace = {"os": "mine", "print": "shadowed"}
    lookup = getattr(probe, "global")
    assert lookup(namespace, "os") == "mine"
    assert probe.global_or_builtin(namespace, "print") == "shadowed"
    assert probe.global_or_builtin({}, "open") is builtins.open
    for step in (lookup, probe.global_or_builtin):
        assert outcome(step, {}, "no_such_name") == (
            NameError,
            "name 'no_such_name' is not defined",
        )
    assert outcome(lookup, {}, "open") == (NameError, "name 'open' is not defined")
