"""tests: the test suites, a package so that their shared modules import as `tests.x` (a plain
`tests` on the module path could otherwise be another distribution's own test package)."""
