"""airtrace.cli.host.context: what every subcommand works with: the working folder, the console, the
log, and the engine built the way the desktop host builds it."""

from __future__ import annotations

import sys
from dataclasses import dataclass, field
from pathlib import Path
from types import ModuleType
from typing import TYPE_CHECKING

from rich.console import Console

from ..presentation.safe_console import SafeConsole
from ..services.config_file import named_config_errors
from . import connect_watch, session_control
from .engine_loading import LogSink, diagnostics_to, load_analysis, load_engine
from .host_keys import pin_host_keys
from .ssh_config import use_ssh_config

if TYPE_CHECKING:
    import SweepCore

LOG_FILE = "airtrace.log"


def _terminal_console() -> Console:
    # Bound to the standard output of the start, not to whatever sys.stdout is later: while the
    # modules' prints are redirected into the log, an echo of the log must not land there too.
    return SafeConsole(file=sys.stdout, soft_wrap=True)


@dataclass
class Context:
    workdir: Path  # the working folder: the run history's home, and the default controller's
    # The engine's base folder (its confd/ and data/, and airtrace.log): the working folder, or
    # the folder of the controller profile the command works on.
    engine_folder: Path | None = None
    verbose: bool = False
    debug: bool = False
    command_line: str = ""  # as the user gave it, for the results files
    host_keys: str = "pin"  # the host-key policy: pin, strict or off
    ssh_config: str | None = None  # an OpenSSH client configuration for every session
    reads_only: bool = False  # the command only reads: its run folder goes at its end
    console: Console = field(default_factory=_terminal_console)
    _sink: LogSink | None = None
    _engine: SweepCore.SweepCore | None = None
    _watch: connect_watch.ConnectWatch | None = None
    _control: session_control.SessionControl | None = None

    def __post_init__(self) -> None:
        if self.engine_folder is None:
            self.engine_folder = self.workdir

    @property
    def engine_base(self) -> Path:
        assert self.engine_folder is not None, "set in __post_init__"
        return self.engine_folder

    @property
    def sink(self) -> LogSink:
        if self._sink is None:
            echo = self._echo if self.verbose else None
            self._sink = LogSink(self.engine_base / LOG_FILE, echo)
        return self._sink

    def _echo(self, line: str) -> None:
        self.console.print(line, highlight=False, markup=False, style="dim")

    @property
    def module(self) -> ModuleType:
        """The SweepCore module, its base folder the engine's folder, its session factory
        checking host keys, steered and watched."""
        module = load_engine(self.engine_base, self.sink)
        config = None
        if self.ssh_config is not None:  # innermost: the key checked is the device's own
            config = use_ssh_config(module, self.ssh_config)
        # The host-key check and the session control sit inside the watch, so that the watch
        # sees their refusals.
        policy = pin_host_keys(module, self.host_keys)
        if policy is not None and config is not None:
            policy.lookup_name = config.key_name
        if self._watch is None:
            self._control = session_control.install(module)
            self._watch = connect_watch.install(module, self.sink)
        return module

    @property
    def watch(self) -> connect_watch.ConnectWatch:
        """What the host learned from the engine's login attempts."""
        if self._watch is None:
            self.module  # noqa: B018 (installs the watch)
        assert self._watch is not None
        return self._watch

    def login_failure(self, address: str) -> str | None:
        """The cause of the last failed login to `address` in this command, if any was made."""
        return None if self._watch is None else self._watch.login_failure(address)

    @property
    def session_control(self) -> session_control.SessionControl:
        """The run controls' hold on the engine's sessions."""
        if self._control is None:
            self.module  # noqa: B018 (installs the control)
        assert self._control is not None
        return self._control

    @property
    def engine(self) -> SweepCore.SweepCore:
        """One engine object per command, with its own run folder."""
        if self._engine is None:
            with diagnostics_to(self.sink), named_config_errors(self.config_path()):
                self._engine = self.module.SweepCore(log_cb=self.sink)
        return self._engine

    def run_folder(self) -> Path | None:
        """The run folder of this command's engine; None while no engine was built."""
        return None if self._engine is None else Path(self._engine.data_dir)

    def analyze(self, folder: str) -> tuple[list[dict[str, str]], str]:
        """BootAudit's analysis of a run folder: (vulnerable-AP records, report path)."""
        with diagnostics_to(self.sink):
            found: tuple[list[dict[str, str]], str] = load_analysis().analyze_logs(folder)
            return found

    def config_path(self) -> Path:
        return Path(self.module.CONFD) / "config.ini"
