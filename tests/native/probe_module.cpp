// tests/native/probe_module.cpp: the test-only module _airtrace_probe.
#include "tests/native/probes_bind.h"

PYBIND11_MODULE(_airtrace_probe, m, pybind11::mod_gil_not_used()) {
  probes::bind_text_probe(m);
  probes::bind_function_probe(m);
  probes::bind_values_probe(m);
}
