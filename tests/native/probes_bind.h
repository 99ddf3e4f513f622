// tests/native/probes_bind.h: the parts of the test-only probe module _airtrace_probe, one per
// support concept under test. The probe never ships in either extension module.
#pragma once

#include <pybind11/pybind11.h>

namespace probes {

/// The pure text helpers of pyexact/text.h on str.
void bind_text_probe(pybind11::module_& m);
/// Sample callables of pyglue's function type, one per argument convention.
void bind_function_probe(pybind11::module_& m);
/// pyglue's value steps (unpacking, the with statement) and module-name lookups.
void bind_values_probe(pybind11::module_& m);

}  // namespace probes
