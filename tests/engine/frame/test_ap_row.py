"""ApRow: the record of one AP, a real dataclass."""

import dataclasses
from dataclasses import dataclass

import pytest


@dataclass
class ApRow:  # the same declaration in Python, for what the decorator generates
    ip: "str"
    model: "str"
    name: "str"
    site_tag: "str" = ""


def test_ap_row_is_a_dataclass_with_the_four_text_fields(sweep):
    cls = sweep.ApRow
    assert dataclasses.is_dataclass(cls) and isinstance(cls, type)
    fields = dataclasses.fields(cls)
    assert [(f.name, f.type) for f in fields] == [
        (n, "str") for n in ("ip", "model", "name", "site_tag")
    ]
    assert [f.default for f in fields][3] == ""
    assert all(f.default is dataclasses.MISSING for f in fields[:3])
    assert cls.__annotations__ == {"ip": "str", "model": "str", "name": "str", "site_tag": "str"}
    assert (cls.__module__, cls.__qualname__, cls.__name__) == ("SweepCore", "ApRow", "ApRow")
    assert (
        cls.__doc__
        == ApRow.__doc__
        == "ApRow(ip: 'str', model: 'str', name: 'str', site_tag: 'str' = '')"
    )
    assert cls.__dataclass_params__.eq and not cls.__dataclass_params__.frozen


def test_ap_row_construction_repr_and_equality(sweep):
    row = sweep.ApRow("10.0.0.1", "C9130AXI-B", "ap-1")
    assert row.site_tag == ""
    assert repr(row) == "ApRow(ip='10.0.0.1', model='C9130AXI-B', name='ap-1', site_tag='')"
    assert row == sweep.ApRow(ip="10.0.0.1", model="C9130AXI-B", name="ap-1", site_tag="")
    assert row != sweep.ApRow("10.0.0.1", "C9130AXI-B", "ap-1", "lab")
    assert row != ApRow("10.0.0.1", "C9130AXI-B", "ap-1")  # another class, even when alike
    assert row != ("10.0.0.1", "C9130AXI-B", "ap-1", "")


def test_ap_row_is_mutable_and_unhashable(sweep):
    row = sweep.ApRow("10.0.0.1", "C9130AXI-B", "ap-1")
    row.model = "C9120"
    row.site_tag = "lab"
    assert (row.model, row.site_tag) == ("C9120", "lab")
    assert sweep.ApRow.__hash__ is None
    with pytest.raises(TypeError, match="unhashable"):
        set().add(row)


def test_ap_row_types_are_not_enforced(sweep):
    row = sweep.ApRow(1, None, b"x", site_tag=2.5)
    assert (row.ip, row.model, row.name, row.site_tag) == (1, None, b"x", 2.5)


@pytest.mark.parametrize(
    ("args", "kwargs", "message"),
    [
        (("10.0.0.1", "m"), {}, "missing 1 required positional argument: 'name'"),
        (("a", "b", "c", "d", "e"), {}, "takes from 4 to 5 positional arguments but 6 were given"),
        (("a", "b", "c"), {"colour": "x"}, "unexpected keyword argument 'colour'"),
    ],
)
def test_ap_row_constructor_errors(sweep, args, kwargs, message):
    with pytest.raises(TypeError, match=message):
        sweep.ApRow(*args, **kwargs)
