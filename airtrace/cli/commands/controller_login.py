"""airtrace.cli.commands.controller_login: what the command line says when the engine gave up
logging in to the controller: the cause its session factory saw, rather than only that it
gave up."""

from __future__ import annotations

from ..host.context import Context
from ..services import reasons
from ..services.engine_facts import WLC_LOGIN_GAVE_UP


def refused_login_line(ctx: Context, error: BaseException) -> str | None:
    """The one line for an operation that failed because the controller login failed."""
    match = WLC_LOGIN_GAVE_UP.match(str(error))
    cause = ctx.login_failure(match[1]) if match else None
    if match is None or cause is None:
        return None
    address = match[1]
    if cause == reasons.AUTHENTICATION_FAILED:
        user = ctx.engine.ini.get("WLC", "wlc_user")
        return f"{cause} for {user} at {address} (check [WLC] wlc_user / wlc_pasw)"
    return f"login to the controller {address} failed: {cause}"
