"""airtrace.workspace: the working folder and the files written in it, shared by the command line
and the lab."""
