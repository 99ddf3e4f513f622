"""Tests of AP polling (a package, so that its test modules may share names with other suites)."""
