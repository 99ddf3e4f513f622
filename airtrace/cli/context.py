"""airtrace.cli.context: what every subcommand works with: the working folder, the console, the
log, and the engine built the way the desktop host builds it."""

from __future__ import annotations

from dataclasses import dataclass, field
from pathlib import Path
from types import ModuleType
from typing import TYPE_CHECKING

from rich.console import Console

from .host import LogSink, diagnostics_to, load_analysis, load_engine

if TYPE_CHECKING:
    import SweepCore

LOG_FILE = "airtrace.log"


@dataclass
class Context:
    workdir: Path
    verbose: bool = False
    debug: bool = False
    console: Console = field(default_factory=lambda: Console(soft_wrap=True))
    _sink: LogSink | None = None
    _engine: SweepCore.SweepCore | None = None

    @property
    def sink(self) -> LogSink:
        if self._sink is None:
            echo = self._echo if self.verbose else None
            self._sink = LogSink(self.workdir / LOG_FILE, echo)
        return self._sink

    def _echo(self, line: str) -> None:
        self.console.print(line, highlight=False, markup=False, style="dim")

    @property
    def module(self) -> ModuleType:
        """The SweepCore module, its base folder in the working folder."""
        return load_engine(self.workdir, self.sink)

    @property
    def engine(self) -> SweepCore.SweepCore:
        """One engine object per command, with its own run folder."""
        if self._engine is None:
            with diagnostics_to(self.sink):
                self._engine = self.module.SweepCore(log_cb=self.sink)
        return self._engine

    def analyze(self, folder: str) -> tuple[list[dict[str, str]], str]:
        """BootAudit's analysis of a run folder: (vulnerable-AP records, report path)."""
        with diagnostics_to(self.sink):
            return load_analysis().analyze_logs(folder)

    def config_path(self) -> Path:
        return Path(self.module.CONFD) / "config.ini"
