"""airtrace.cli.services.run_controls: how a polling run may be steered: how many AP sessions are
open at once, how long one command may wait, and when the run gives up."""

from __future__ import annotations

from dataclasses import dataclass

DEFAULT_MAX_AUTH_FAILURES = 5
# Reads at least this long are image copies, which take minutes by nature; --command-timeout
# leaves them alone.
COPY_READ_SECONDS = 3600

LOGINS_FAILING = "skipped: logins failing (check [AP] ap_user / ap_pasw)"


def stopped_after(failures: int) -> str:
    return f"stopped after {failures} failures"


@dataclass(frozen=True)
class RunControls:
    """The run controls of one polling command; None leaves the engine's own behaviour."""

    workers: int | None = None  # AP sessions open at once
    command_timeout: float | None = None  # seconds one AP command may wait for its output
    max_failures: int | None = None  # failed APs after which the run stops
    max_auth_failures: int = DEFAULT_MAX_AUTH_FAILURES  # refused AP logins in a row; 0: off

    def read_timeout(self, asked: float) -> float:
        """The read timeout to give a command for which the engine asked `asked` seconds."""
        if self.command_timeout is None or asked >= COPY_READ_SECONDS:
            return asked
        return min(asked, self.command_timeout)
