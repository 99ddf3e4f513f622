"""airtrace.cli.services: the command line's decisions: which APs, what a run recorded, each AP's
verdict and the short reasons, with no console and no engine of their own."""
