"""bench: benchmarks, each printing a ratio against a baseline of the same run; run each as a
module from the checkout's top folder (`python -m bench.NAME`)."""
