// pyglue/unicode_db_bind.cpp: CPython's character properties behind the pure UnicodeDb interface.
#include <Python.h>

#include "pyglue/unicode_db.h"

namespace pyglue {

const text::UnicodeDb& python_unicode_db() {
  // Plain table lookups in the interpreter's Unicode database: no state, no GIL needed.
  static const text::UnicodeDb db{
      [](char32_t c) -> bool { return Py_UNICODE_ISSPACE(static_cast<Py_UCS4>(c)); },
      [](char32_t c) -> bool { return Py_UNICODE_ISALNUM(static_cast<Py_UCS4>(c)); },
      [](char32_t c) -> bool { return Py_UNICODE_ISDECIMAL(static_cast<Py_UCS4>(c)); },
      [](char32_t c) -> int { return Py_UNICODE_TODECIMAL(static_cast<Py_UCS4>(c)); },
  };
  return db;
}

}  // namespace pyglue
