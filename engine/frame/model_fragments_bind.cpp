// engine/frame/model_fragments_bind.cpp: the fragments of QCA_PREFIXES as the glue reads them.
#include "engine/frame/model_fragments_bind.h"

namespace sweep {

std::vector<std::string> model_fragments(const py::dict& g) {
  std::vector<std::string> fragments;
  for (py::handle fragment : global(g, "QCA_PREFIXES")) {
    if (!PyUnicode_Check(fragment.ptr())) {
      PyErr_Format(PyExc_TypeError, "'in <string>' requires string as left operand, not %s",
                   Py_TYPE(fragment.ptr())->tp_name);
      throw py::error_already_set();
    }
    fragments.push_back(pyglue::utf8(fragment));
  }
  return fragments;
}

}  // namespace sweep
