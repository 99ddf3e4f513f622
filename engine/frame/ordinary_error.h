// engine/frame/ordinary_error.h: the line between ordinary errors, which the engine's checks and
// guards swallow or turn into data, and the rest (KeyboardInterrupt, SystemExit), which always
// pass through.
#pragma once

#include <pybind11/pybind11.h>

namespace sweep {

/// Whether a raised Python error is an ordinary one (a subclass of Exception).
inline bool is_ordinary(const pybind11::error_already_set& e) { return e.matches(PyExc_Exception); }

/// Runs `step`, ignoring an ordinary error; any other error propagates.
template <typename Step>
void ignoring_ordinary_errors(Step&& step) {
  try {
    step();
  } catch (pybind11::error_already_set& e) {
    if (!is_ordinary(e)) throw;
  }
}

}  // namespace sweep
