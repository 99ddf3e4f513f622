// pyglue/unicode_db.h: the UnicodeDb of the running interpreter (CPython's Unicode database).
#pragma once

#include "pyglue/text.h"

namespace pyglue {

/// The database of the interpreter this module is loaded into; immutable, usable without the GIL.
const text::UnicodeDb& python_unicode_db();

}  // namespace pyglue
