"""The public surface of SweepCore: every entry point's signature, annotations and argument
conventions, from the one table of both modules' surface (tests/public_surface.py)."""

from __future__ import annotations

import inspect

import pytest

from tests.engine_loader import engine_module
from tests.public_surface import SWEEP_SURFACE

# A value that passes each annotation's check; the argument under test gets a wrong one instead.
PASSING = {"str": "x", "bytes": b"x", "int": 1}
WRONG = {"str": [None, b"x", 1], "bytes": [None, "x", bytearray(b"x")], "int": [None, "5"]}


def _kind(annotation) -> str | None:
    if annotation in PASSING:
        return annotation
    if isinstance(annotation, str) and annotation.startswith(("List[", "Dict[")):
        return annotation[:4]
    return None


def _lookup(module, qualname):
    owner, _, name = qualname.rpartition(".")
    return inspect.getattr_static(getattr(module, owner), name) if owner else getattr(module, name)


def _checked_arguments():
    module = engine_module()
    for qualname in SWEEP_SURFACE:
        fn = _lookup(module, qualname)
        fn = getattr(fn, "__func__", fn)  # a staticmethod's function
        for param in inspect.signature(fn).parameters.values():
            kind = _kind(param.annotation)
            if kind:
                yield pytest.param(fn, param.name, kind, id=f"{qualname}:{param.name}")


@pytest.mark.parametrize(("qualname", "signature"), SWEEP_SURFACE.items())
def test_signature_annotations_and_names(qualname, signature):
    module = engine_module()
    fn = _lookup(module, qualname)
    if isinstance(fn, staticmethod):
        fn = fn.__func__
    assert str(inspect.signature(fn)) == signature
    assert (fn.__qualname__, fn.__module__) == (qualname, "SweepCore")


def test_definition_order_of_the_engine_class():
    module = engine_module()
    methods = [name.split(".")[1] for name in SWEEP_SURFACE if name.startswith("SweepCore.")]
    assert [name for name in vars(module.SweepCore) if name in methods] == methods


@pytest.mark.parametrize(("fn", "name", "kind"), list(_checked_arguments()))
def test_checked_arguments_refuse_other_types_before_the_body_runs(fn, name, kind):
    params = inspect.signature(fn).parameters
    base = {}
    for param in params.values():
        other = _kind(param.annotation)
        base[param.name] = {"List": [], "Dict": {}}.get(other, PASSING.get(other, object()))
    for wrong in WRONG.get(kind, [None, (), "x" if kind != "str" else 1]):
        with pytest.raises(TypeError, match=rf"argument '{name}' must be "):
            fn(**{**base, name: wrong})
