# Two commands do all the set-up on a fresh machine:
#   make test   installs what is missing, builds, and runs every test
#   make demo   installs what is missing, builds, and runs the flash check against the device lab
SHELL := /bin/bash
# The newest CPython 3 on the machine unless PYTHON= names another.
PYTHON ?= $(shell tools/find-python)
VENV := .venv
VPY := $(VENV)/bin/python
PIP_FLAGS := --disable-pip-version-check --quiet

.PHONY: test demo install system-packages lint format

system-packages:
	@tools/ensure-system-packages $(PYTHON)

$(VPY): | system-packages
	$(PYTHON) -m venv $(VENV)

install: system-packages $(VPY)
	$(VPY) -m pip install $(PIP_FLAGS) ".[test]" \
		--config-settings=cmake.define.AIRTRACE_TEST_PROBES=ON

test: install
	$(VPY) -m pytest

# Exit code 3 says that APs were not checked: the demo fleet has two faulty APs on purpose.
demo: install
	$(VENV)/bin/airtrace demo || [ $$? -eq 3 ]

lint:
	$(VENV)/bin/ruff check airtrace tests bench
	$(VENV)/bin/ruff format --check airtrace tests bench

format:
	$(VENV)/bin/ruff format airtrace tests bench
	$(VENV)/bin/ruff check --fix airtrace tests bench
