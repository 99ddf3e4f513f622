"""tests.oracles: the modules' rules written out in plain Python, and the inputs generated for
them; the one copy that the tests, the benchmarks (bench/) and the fuzz harnesses (fuzz/) import."""
