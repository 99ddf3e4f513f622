"""airtrace: the host side of the flash audit (command line and device lab)."""
