"""airtrace.cli.context: what every subcommand works with: the working folder, the console, the
log, and the engine built the way the desktop host builds it."""

from __future__ import annotations

from dataclasses import dataclass, field
from pathlib import Path

from rich.console import Console

from .host import LogSink, diagnostics_to, load_analysis, load_engine
from .host_keys import pin_host_keys

LOG_FILE = "airtrace.log"


@dataclass
class Context:
    workdir: Path
    verbose: bool = False
    debug: bool = False
    host_keys: str = "pin"  # the host-key policy: pin, strict or off
    console: Console = field(default_factory=lambda: Console(soft_wrap=True))
    _sink: LogSink | None = None
    _engine: object | None = None

    @property
    def sink(self) -> LogSink:
        if self._sink is None:
            echo = self._echo if self.verbose else None
            self._sink = LogSink(self.workdir / LOG_FILE, echo)
        return self._sink

    def _echo(self, line: str) -> None:
        self.console.print(line, highlight=False, markup=False, style="dim")

    @property
    def module(self):
        """The SweepCore module, its base folder in the working folder, its session factory
        checking host keys."""
        module = load_engine(self.workdir, self.sink)
        pin_host_keys(module, self.host_keys)
        return module

    @property
    def engine(self):
        """One engine object per command, with its own run folder."""
        if self._engine is None:
            with diagnostics_to(self.sink):
                self._engine = self.module.SweepCore(log_cb=self.sink)
        return self._engine

    def analyze(self, folder: str):
        """BootAudit's analysis of a run folder: (vulnerable-AP records, report path)."""
        with diagnostics_to(self.sink):
            return load_analysis().analyze_logs(folder)

    def config_path(self) -> Path:
        return Path(self.module.CONFD) / "config.ini"
