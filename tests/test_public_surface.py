"""The public surface of both modules: every entry point's signature, annotations and argument
conventions, in one table."""

from __future__ import annotations

import inspect

import pytest

from tests.engine_loader import engine_module

SWEEP_SURFACE = {
    "get_app_base_dir": "()",
    "ensure_dir": "(path: 'str') -> 'str'",
    "today_data_dir": "() -> 'str'",
    "_safe_write_append": "(path, text: 'str')",
    "_safe_filename": "(name: 'str') -> 'str'",
    "_is_ipv4": "(s: 'str') -> 'bool'",
    "ssh_port_open": "(ip, port=22, timeout=5)",
    "_xor_bytes": "(data: 'bytes', key: 'bytes') -> 'bytes'",
    "encrypt_value": "(val: 'str') -> 'str'",
    "decrypt_value": "(val: 'str') -> 'str'",
    "IniStore.__init__": "(self, path: 'str')",
    "IniStore._convert_legacy_to_ini": "(self)",
    "IniStore._ensure_defaults": "(self)",
    "IniStore.save": "(self)",
    "IniStore.get": "(self, sec: 'str', key: 'str', default: 'str' = '') -> 'str'",
    "IniStore.set": "(self, sec: 'str', key: 'str', val: 'str')",
    "IniStore.bulk_set": "(self, sec: 'str', mapping: 'Dict[str, str]')",
    "WlcParse.wlc_hostname_from_uptime": "(output: 'str') -> 'str'",
    "WlcParse.parse_ap_summary": "(output: 'str') -> 'List[ApRow]'",
    "WlcParse.parse_total_ap_cnt_from_tag_summary": "(output: 'str') -> 'Optional[int]'",
    "WlcParse.parse_ap_names_from_tag_summary": ("(output: 'str', site_tag: 'str') -> 'List[str]'"),
    "compute_max_workers": "(ap_filtered_cnt: 'int') -> 'int'",
    "SweepCore.__init__": (
        "(self, log_cb: 'Optional[Callable[[str], None]]' = None, "
        "progress_cb: 'Optional[Callable[[int], None]]' = None, "
        "ap_update_cb: 'Optional[Callable[[int, str, str, str, str], None]]' = None)"
    ),
    "SweepCore._log": "(self, msg: 'str')",
    "SweepCore._progress": "(self, pct: 'int')",
    "SweepCore.shutdown": "(self)",
    "SweepCore._wlc_connect": "(self)",
    "SweepCore.run_wlc_cmds": "(self, wlc_cmds: 'List[str]') -> 'str'",
    "SweepCore.fetch_full_ap_list": "(self) -> 'List[ApRow]'",
    "SweepCore.filter_by_site_tag": "(self, full_rows: 'List[ApRow]', site_tag: 'str')",
    "SweepCore.filter_by_model_group": (
        "(self, full_rows: 'List[ApRow]', model_group_label: 'str') -> 'List[ApRow]'"
    ),
    "SweepCore.write_filtered_ap_list": "(self, rows: 'List[ApRow]') -> 'str'",
    "SweepCore._build_image_download_cmd": "(self) -> 'list'",
    "SweepCore._ap_connect_params": "(self, ip: 'str', model: 'str') -> 'Dict[str, str]'",
    "SweepCore._ap_send_command": "(conn, cmd: 'str', read_timeout: 'int') -> 'str'",
    "SweepCore.run_command_interactive": "(self, conn, cmd, ftp_user=None, ftp_pass=None)",
    "SweepCore.SpecialCmdCheck": "(self, cmd: 'str')",
    "SweepCore._poll_one_ap": "(self, idx: 'int', ap: 'ApRow', device: 'str', cmds: 'List[str]')",
    "SweepCore.run_ap_poller": "(self, ap_rows, device, ap_cmds, ap_mode='AP Custom Cmd List')",
}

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
