"""airtrace.lab.devices.ap_device: the command line of an access point.

Login lands in user mode ("NAME>"); "enable" asks "Password: " (not echoed) and enters privileged
mode ("NAME#") on the right secret, else prints "% Bad secrets". Show commands work in both modes;
transfers, settings and confirmed commands need privileged mode.
"""

from __future__ import annotations

from collections.abc import Callable
from typing import Any

from ..fleet.lab_setup import LabSetup
from ..fleet.profiles import ApProfile, Fleet
from . import ap_outputs as out
from .commands import CommandSet, Dialog, Mode, Reply
from .console import Console
from .device import Device
from .shared_commands import LEAVE, TERMINAL, YES, reload
from .transfers import archive_download, copy


def _show(render: Callable[[Any], str]) -> Reply:
    return Reply(lambda console, _argument: render(console.profile))


def _remember(key: str) -> Reply:
    def store(console: Console, argument: str) -> str:
        console.settings[key] = argument
        return ""

    return Reply(store)


async def enable(console: Console, _argument: str) -> None:
    secret = await console.ask("Password: ", echo=False)
    if secret is None:
        return
    if console.secret_ok(secret):
        console.mode = "privileged"
        await console.answer("")
    else:
        await console.answer("% Bad secrets\n")


async def clear_private_config(console: Console, _argument: str) -> None:
    answer = await console.ask("Clear the CAPWAP private configuration? (yes/no): ")
    if answer is None:
        return
    confirmed = answer.strip().lower() in YES
    await console.answer("CAPWAP private configuration cleared." if confirmed else "Aborted.")


SHOW = {
    "show version": _show(out.show_version),
    "show inventory": _show(out.show_inventory),
    "show boot": _show(out.show_boot),
    "show image integrity": _show(out.show_image_integrity),
    "show filesystems": _show(out.show_filesystems),
    "show flash syslogs": _show(out.show_flash_syslogs),
}

AP_COMMANDS = CommandSet(
    first_mode="user",
    modes={
        "user": Mode("{name}>", {**TERMINAL, **LEAVE, **SHOW, "enable": Dialog(enable)}),
        "privileged": Mode(
            "{name}#",
            {
                "enable": Reply(),
                "disable": Reply(mode="user"),
                "reload": Dialog(reload),
                "clear capwap private-config": Dialog(clear_private_config),
            },
            with_argument={
                "copy": Dialog(copy),
                "archive download-sw": Dialog(archive_download),
                "ip sftp username": _remember("sftp_username"),
                "ip sftp password": _remember("sftp_password"),
            },
            inherits="user",
        ),
    },
)


def ap_device(ap: ApProfile, fleet: Fleet, setup: LabSetup) -> Device:
    logins = setup.credentials
    return Device(
        name=ap.name,
        ip=ap.ip,
        commands=AP_COMMANDS,
        fleet=fleet,
        setup=setup,
        user=logins.ap_user,
        password=logins.ap_pasw,
        secret=logins.ap_enable,
        profile=ap,
        fault=ap.fault,
    )
