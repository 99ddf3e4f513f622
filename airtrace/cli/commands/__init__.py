"""airtrace.cli.commands: the command line's parser and one module per group of commands."""
