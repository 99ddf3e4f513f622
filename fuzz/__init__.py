"""fuzz: differential fuzz harnesses of the modules' input surfaces (see README.md)."""
