"""airtrace.lab.devices.wlc_device: the command line of the wireless LAN controller.

Login lands in privileged mode ("NAME#"). Besides the show commands it knows "reload", which asks
"Proceed with reload? [confirm]" and takes the next line as the answer.
"""

from __future__ import annotations

from ..fleet.lab_setup import LabSetup
from ..fleet.profiles import Fleet
from . import wlc_outputs as out
from .ap_device import LEAVE, TERMINAL, reload
from .commands import CommandSet, Dialog, Mode, Reply
from .device import Device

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
