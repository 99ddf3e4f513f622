"""Fixtures of the controller tests: a reference of the parsing rules, a fake controller session
factory, a fake clock and an engine wired to them."""
