// engine/frame/model_fragments_bind.h: the fragments of QCA_PREFIXES as the glue reads them.
#pragma once

#include <string>
#include <vector>

#include "engine/frame/module_context.h"

namespace sweep {

/// The fragments of QCA_PREFIXES (looked up at run time in the module namespace `g`) as UTF-8,
/// with the error of `fragment in model` for one that is not text.
std::vector<std::string> model_fragments(const py::dict& g);

}  // namespace sweep
