"""airtrace.lab.process: how a lab runs.

The SSH servers of a fleet, the server process and its starter, the private network namespace
they need, the configuration that points the engine at a lab, and `airtrace lab`.
"""
