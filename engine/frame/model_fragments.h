// engine/frame/model_fragments.h: the model-number fragment test that picks out the AP models
// on the flash-problem chipset (QCA_PREFIXES).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sweep {

/// Whether the upper-cased model holds one of the model-number fragments anywhere.
bool matches_any_fragment(std::string_view upper_model, const std::vector<std::string>& fragments);

}  // namespace sweep
