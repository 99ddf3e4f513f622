// engine/frame/model_fragments.cpp: the model-number fragment test.
#include "engine/frame/model_fragments.h"

namespace sweep {

// Case-sensitive, so a fragment with lower-case letters cannot match; an empty fragment matches
// every model, an empty list none.
bool matches_any_fragment(std::string_view upper_model, const std::vector<std::string>& fragments) {
  for (const std::string& fragment : fragments) {
    if (upper_model.find(fragment) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace sweep
