// pyglue/text.h: the engine's name for pyexact/text.h, kept while the engine's files still say
// pyglue::text; new code includes pyexact/text.h.
#pragma once

#include "pyexact/text.h"

namespace pyglue {
namespace text = pyexact::text;
}  // namespace pyglue
