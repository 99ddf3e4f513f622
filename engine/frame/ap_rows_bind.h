// engine/frame/ap_rows_bind.h: AP rows as the glue handles them: the model fragments of
// QCA_PREFIXES, the flash-check narrowing and the AP list files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/module_bind.h"

namespace sweep {

/// The fragments of QCA_PREFIXES (looked up at run time in the module namespace `g`) as UTF-8,
/// with the error of `fragment in model` for one that is not text.
std::vector<std::string> model_fragments(const py::dict& g);

/// A new list of the rows whose upper-cased model holds a fragment of QCA_PREFIXES, in order.
py::list flash_models_only(const py::dict& g, const py::list& rows);

/// Writes `lines` (UTF-8) to the list file `name` in CONFD and then in the engine's run folder,
/// each created or replaced as open(path, "w", encoding="utf-8") does (platform line ends, strict
/// encoding, closed also when a write fails); the run-folder copy is not written when the first
/// fails. Gives the CONFD path.
py::object write_ap_list(const py::dict& g, const py::object& engine, std::string_view name,
                         const std::vector<std::string>& lines);

}  // namespace sweep
