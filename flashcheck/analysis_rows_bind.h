// flashcheck/analysis_rows_bind.h: what analyze_logs gathers from the logs before it writes the
// report, in the form both of its ways of reading the logs produce.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <vector>

#include "flashcheck/ap_status.h"
#include "flashcheck/module_bind.h"

namespace flashcheck {

/// A log that passed the filters: its path and its file name, as the module's `os` gave them.
struct ListedLog {
  py::object fp;
  py::object fn;
};

/// An AP placed in a recovery group: name, model signature and address as the readers gave them.
struct PlacedAp {
  py::object name;
  py::object model;
  py::object ip;
};

struct AnalysisRows {
  std::vector<StatusRow> rows;  // the status rows' texts, in listing order
  std::array<std::vector<PlacedAp>, kGroupCount> groups;
};

/// `value or ""`.
py::object or_empty(const py::object& value);

/// Whether each reader that analyze_logs calls is still bound to the module's own function, so
/// that one native reading of each log stands for all of them.
bool readers_are_own(const py::dict& globals, const py::handle& function_type);

/// The rows and groups computed as Python code does it: each reader called through its
/// module-level name, the decision order applied to whatever they return.
AnalysisRows analyse_through_globals(const py::dict& globals, const std::vector<ListedLog>& logs);

}  // namespace flashcheck
