"""tests.public_surface: the public surface of SweepCore and BootAudit in one table, each entry
point's signature as inspect shows it (its annotations are the ones the signature names)."""

import re

# SweepCore, in the order in which the module defines the entry points.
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

# BootAudit, in the order of its namespace.
BOOTAUDIT_SURFACE = {
    "_read_lines": "(path: 'str')",
    "ap_hostname_from_run_header": "(path: 'str') -> 'Optional[str]'",
    "ap_model_from_log": "(path: 'str') -> 'Tuple[Optional[str], Optional[bool]]'",
    "primary_version_check": "(path: 'str') -> 'Tuple[Optional[str], Optional[bool]]'",
    "backup_version_check": "(path: 'str') -> 'Tuple[Optional[str], Optional[bool]]'",
    "cnssdaemon_log_present": "(path: 'str') -> 'bool'",
    "current_boot_partition": "(path: 'str') -> 'Tuple[Optional[str], Optional[bool]]'",
    "image_integrity_failed": "(path: 'str') -> 'Optional[bool]'",
    "part2_mem_available_mb": "(path: 'str') -> 'Tuple[Optional[float], Optional[bool]]'",
    "analyze_logs": "(log_dir: 'str')",
    "ap_ip_from_run_header": "(fp: 'str') -> 'str'",
}


def annotations(signature: str) -> dict[str, str]:
    """The annotations that a signature of the table names, as the function's __annotations__
    holds them: each annotated parameter, then the return."""
    parameters, _, returns = signature.partition(" -> ")
    found = dict(re.findall(r"(\w+): '([^']*)'", parameters))
    if returns:
        found["return"] = returns.strip("'")
    return found
