"""airtrace.cli.presentation: what people and other programs read: the console, the live view,
report.html with its chart, and --json/--csv."""
