// engine/frame/safe_filename_bind.cpp: _safe_filename, the file-name stem of an AP's log file.
#include "engine/frame/safe_filename.h"
#include "engine/module_bind.h"
#include "pyglue/text_bind.h"

namespace sweep {

void bind_safe_filename(const ModuleContext& ctx) {
  ctx.def({"_safe_filename",
           {pyglue::arg("name", pyglue::Kind::str)},
           "str",
           [](pyglue::Args& a) -> py::object {
             return pyglue::from_utf8(
                 safe_filename(pyglue::utf8(a[0]), pyglue::python_unicode_db()));
           }});
}

}  // namespace sweep
