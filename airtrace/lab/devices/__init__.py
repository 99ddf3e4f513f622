"""airtrace.lab.devices: how the lab's controller and APs behave on their command lines.

A device's command table maps (mode, command) to a handler; handlers answer through a Console
(console), which a login session implements on top of the device's terminal.
"""
