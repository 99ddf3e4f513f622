"""SweepCore: the engine module's public surface, for type checkers.

The module is C++; this file states what its functions and classes take and give. Names that the
start-up imports stay reachable as module attributes (the host and the tests replace them).
"""

import base64 as base64
import configparser as configparser
import math as math
import os as os
import re as re
import socket as socket
import sys as sys
import threading as threading
import time as time
from concurrent.futures import ThreadPoolExecutor as ThreadPoolExecutor
from concurrent.futures import as_completed as as_completed
from dataclasses import dataclass as dataclass
from datetime import datetime as datetime
from pathlib import Path as Path
from typing import Any
from typing import Callable as Callable
from typing import Dict as Dict
from typing import List as List
from typing import Optional as Optional
from typing import Tuple as Tuple

from netmiko import ConnectHandler as ConnectHandler

BASE_DIR: Path
CONFD: Path
DATA_ROOT: Path
QCA_PREFIXES: tuple[str, ...]
ENC_PREFIX: str
_XOR_KEY: str

def get_app_base_dir() -> Path: ...
def ensure_dir(path: str) -> str: ...
def today_data_dir() -> str: ...
def _safe_write_append(path: str | os.PathLike[str], text: str) -> None: ...
def _safe_filename(name: str) -> str: ...
def _is_ipv4(s: str) -> bool: ...
def ssh_port_open(ip: str, port: int = 22, timeout: float = 5) -> bool: ...

@dataclass
class ApRow:
    """One AP as the controller lists it."""

    ip: str
    model: str
    name: str
    site_tag: str = ""

def _xor_bytes(data: bytes, key: bytes) -> bytes: ...
def encrypt_value(val: str) -> str: ...
def decrypt_value(val: str) -> str: ...

class IniStore:
    path: str
    cfg: configparser.ConfigParser
    def __init__(self, path: str) -> None: ...
    def _convert_legacy_to_ini(self) -> None: ...
    def _ensure_defaults(self) -> None: ...
    def save(self) -> None: ...
    def get(self, sec: str, key: str, default: str = "") -> str: ...
    def set(self, sec: str, key: str, val: str) -> None: ...
    def bulk_set(self, sec: str, mapping: dict[str, str]) -> None: ...

class WlcParse:
    @staticmethod
    def wlc_hostname_from_uptime(output: str) -> str: ...
    @staticmethod
    def parse_ap_summary(output: str) -> list[ApRow]: ...
    @staticmethod
    def parse_total_ap_cnt_from_tag_summary(output: str) -> int | None: ...
    @staticmethod
    def parse_ap_names_from_tag_summary(output: str, site_tag: str) -> list[str]: ...

def compute_max_workers(ap_filtered_cnt: int) -> int: ...

# (is_special, actual_cmd, needs_confirm, sleep_secs)
_ClassifiedCommand = tuple[bool, str | None, bool, int]

class SweepCore:
    run_id: str
    data_dir: str
    ini: IniStore
    log_cb: Callable[[str], object] | None
    progress_cb: Callable[[int], object] | None
    ap_update_cb: Callable[[int, str, str, str, str], object] | None
    success: int
    failed: int
    _shutdown_event: threading.Event
    executor: ThreadPoolExecutor | None
    _open_sessions: list[Any]
    operation: str
    workflow: str
    def __init__(
        self,
        log_cb: Callable[[str], object] | None = None,
        progress_cb: Callable[[int], object] | None = None,
        ap_update_cb: Callable[[int, str, str, str, str], object] | None = None,
    ) -> None: ...
    def _log(self, msg: str) -> None: ...
    def _progress(self, pct: int) -> None: ...
    def shutdown(self) -> None: ...
    def _wlc_connect(self) -> Any: ...
    def run_wlc_cmds(self, wlc_cmds: list[str]) -> str: ...
    def fetch_full_ap_list(self) -> list[ApRow]: ...
    def filter_by_site_tag(
        self, full_rows: list[ApRow], site_tag: str
    ) -> tuple[list[ApRow], int]: ...
    def filter_by_model_group(
        self, full_rows: list[ApRow], model_group_label: str
    ) -> list[ApRow]: ...
    def write_filtered_ap_list(self, rows: list[ApRow]) -> str: ...
    def _build_image_download_cmd(self) -> list[str]: ...
    def _ap_connect_params(self, ip: str, model: str) -> dict[str, Any]: ...
    @staticmethod
    def _ap_send_command(conn: Any, cmd: str, read_timeout: int) -> str: ...
    def run_command_interactive(
        self, conn: Any, cmd: str, ftp_user: str | None = None, ftp_pass: str | None = None
    ) -> str: ...
    def SpecialCmdCheck(self, cmd: str) -> _ClassifiedCommand: ...
    def _poll_one_ap(
        self, idx: int, ap: ApRow, device: str, cmds: list[str]
    ) -> tuple[int, str, str, str]: ...
    def run_ap_poller(
        self,
        ap_rows: list[ApRow],
        device: str,
        ap_cmds: list[str] | None,
        ap_mode: str = "AP Custom Cmd List",
    ) -> list[tuple[str, str, str]]: ...
