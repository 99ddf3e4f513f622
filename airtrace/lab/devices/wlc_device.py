"""airtrace.lab.devices.wlc_device: the command line of the wireless LAN controller.

Login lands in privileged mode ("NAME#"). Besides its show commands it knows the commands that
every lab device answers (see shared_commands), "reload" among them.
"""

from __future__ import annotations

from ..fleet.lab_setup import LabSetup
from ..fleet.profiles import Fleet
from . import wlc_outputs as out
from .commands import CommandSet, Dialog, Mode, Reply
from .device import Device
from .shared_commands import LEAVE, TERMINAL, reload

WLC_COMMANDS = CommandSet(
    first_mode="privileged",
    modes={
        "privileged": Mode(
            "{name}#",
            {
                **TERMINAL,
                **LEAVE,
                "show version": Reply(lambda c, _: out.show_version(c.fleet.wlc)),
                "show ap summary": Reply(
                    lambda c, _: out.show_ap_summary(c.fleet.aps, c.setup.summary_layout)
                ),
                "show ap tag summary": Reply(lambda c, _: out.show_ap_tag_summary(c.fleet.aps)),
                "reload": Dialog(reload),
            },
        ),
    },
)


def wlc_device(fleet: Fleet, setup: LabSetup) -> Device:
    logins = setup.credentials
    return Device(
        name=fleet.wlc.name,
        ip=fleet.wlc.ip,
        commands=WLC_COMMANDS,
        fleet=fleet,
        setup=setup,
        user=logins.wlc_user,
        password=logins.wlc_pasw,
        fault=fleet.wlc.fault,
    )
