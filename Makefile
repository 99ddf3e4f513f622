# Two commands do all the set-up on a fresh machine:
#   make test   installs what is missing, builds, and runs every test
#   make demo   installs what is missing, builds, and runs the flash check against the device lab
SHELL := /bin/bash
# The newest CPython 3 on the machine unless PYTHON= names another.
PYTHON ?= $(shell tools/find-python)
VENV := .venv
VPY := $(VENV)/bin/python
PIP_FLAGS := --disable-pip-version-check --quiet

# Everything the installed distribution is built from. The install step runs again only when one
# of these files changed, or when files were added or removed (the list itself is kept in the
# environment and rewritten only when it differs).
SOURCE_DIRS := engine flashcheck pyglue tests/native airtrace
LIST_SOURCES := find CMakeLists.txt pyproject.toml README.md $(SOURCE_DIRS) -type f \
	! -path '*/__pycache__/*' ! -name '*.pyc' | LC_ALL=C sort
SOURCES := $(shell $(LIST_SOURCES) 2>/dev/null)
SOURCE_LIST := $(VENV)/.airtrace-sources
INSTALLED := $(VENV)/.airtrace-installed

.PHONY: test demo install system-packages test-system-packages lint format FORCE

system-packages:
	@tools/ensure-system-packages $(PYTHON)

test-system-packages:
	@tools/ensure-system-packages $(PYTHON) --browser

$(VPY): | system-packages
	$(PYTHON) -m venv $(VENV)

$(SOURCE_LIST): FORCE | $(VPY)
	@$(LIST_SOURCES) > $@.new
	@if cmp -s $@.new $@; then rm $@.new; else mv $@.new $@; fi

$(INSTALLED): $(SOURCE_LIST) $(SOURCES) | system-packages $(VPY)
	$(VPY) -m pip install $(PIP_FLAGS) ".[test]" \
		--config-settings=cmake.define.AIRTRACE_TEST_PROBES=ON
	@touch $@

install: system-packages $(INSTALLED)

test: install test-system-packages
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
