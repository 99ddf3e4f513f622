// pyglue/errors.h: the engine's names for the typed errors of pyexact/errors.h, kept while the
// engine's files still say pyglue::RuntimeError; new code includes pyexact/errors.h.
#pragma once

#include "pyexact/errors.h"

namespace pyglue {
using pyexact::OsError;
using pyexact::RuntimeError;
using pyexact::TypeError;
using pyexact::ValueError;
}  // namespace pyglue
