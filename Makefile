# Two commands do all the set-up on a fresh machine:
#   make test   installs what is missing, builds, and runs every test
#   make demo   installs what is missing, builds, and runs the flash check against the device lab
# The checks, each usable on its own (.ci/run runs them all):
#   make lint       ruff, clang-format, codespell, mypy and the modules' stubs, clang-tidy if present
#   make sanitize   the modules built with ASan and UBSan, the tests that are not slow run on them
#   make fuzz       every input surface fuzzed against its plain-Python oracle (FUZZ_SECONDS each)
SHELL := /bin/bash
# The newest CPython 3 on the machine unless PYTHON= names another.
PYTHON ?= $(shell tools/find-python)
VENV := .venv
VPY := $(VENV)/bin/python
PIP_FLAGS := --disable-pip-version-check --quiet
PROBES := --config-settings=cmake.define.AIRTRACE_TEST_PROBES=ON

# The sanitizer build: a Debug build of its own, in an environment of its own.
SAN_VENV := .venv-sanitize
SAN_PY := $(SAN_VENV)/bin/python
SAN_BUILD := build/sanitize
SAN_FLAGS := --config-settings=build-dir=$(SAN_BUILD) --config-settings=cmake.build-type=Debug \
	--config-settings=install.strip=false --config-settings=cmake.define.AIRTRACE_SANITIZE=ON
FUZZ_SECONDS ?= 60

PY_PATHS := airtrace tests bench fuzz stubs
CXX_DIRS := engine flashcheck pyglue tests/native fuzz
# What an installed environment is built from: it is installed again only when one of them
# changed (each install builds the modules afresh).
INSTALL_SOURCES := $(shell find airtrace engine flashcheck pyglue stubs tests/native -type f \
	-not -name '*.pyc' 2>/dev/null) CMakeLists.txt pyproject.toml

.PHONY: test demo install system-packages lint format sanitize sanitize-install fuzz

system-packages:
	@tools/ensure-system-packages $(PYTHON)

$(VPY): | system-packages
	$(PYTHON) -m venv $(VENV)

install: $(VENV)/.installed

$(VENV)/.installed: $(INSTALL_SOURCES) | system-packages $(VPY)
	$(VPY) -m pip install $(PIP_FLAGS) ".[test,lint]" $(PROBES)
	touch $@

test: install
	$(VPY) -m pytest

demo: install
	$(VENV)/bin/airtrace demo

lint: install
	@tools/ensure-system-packages $(PYTHON) clang-format
	$(VENV)/bin/ruff check $(PY_PATHS)
	$(VENV)/bin/ruff format --check $(PY_PATHS)
	tools/cxx-files $(CXX_DIRS) | xargs clang-format --dry-run -Werror
	$(VENV)/bin/codespell $(PY_PATHS) $(CXX_DIRS) tools README.md
	$(VENV)/bin/mypy
	$(VPY) tools/check-stubs
	tools/clang-tidy-check $(VPY) $(CXX_DIRS)

format:
	$(VENV)/bin/ruff format $(PY_PATHS)
	$(VENV)/bin/ruff check --fix $(PY_PATHS)
	tools/cxx-files $(CXX_DIRS) | xargs clang-format -i

$(SAN_PY): | system-packages
	$(PYTHON) -m venv $(SAN_VENV)

sanitize-install: $(SAN_VENV)/.installed

$(SAN_VENV)/.installed: $(INSTALL_SOURCES) | system-packages $(SAN_PY)
	$(SAN_PY) -m pip install $(PIP_FLAGS) ".[test,fuzz]" $(PROBES) $(SAN_FLAGS)
	touch $@

# The slow end-to-end tests only wait out device timeouts on the same code paths: left out here.
sanitize: sanitize-install
	tools/run-sanitized $(SAN_PY) -m pytest -m "not slow" -p no:cacheprovider

fuzz: sanitize-install
	tools/run-sanitized $(SAN_PY) fuzz/run_all.py --seconds $(FUZZ_SECONDS)
