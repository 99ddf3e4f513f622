// pyglue/errors_bind.cpp: raising from the glue and translating C++ errors.
#include "pyglue/errors_bind.h"

#include <cerrno>

#include "pyglue/text_bind.h"

namespace pyglue {

void raise(PyObject* type, const py::str& message) {
  py::set_error(type, message);
  throw py::error_already_set();
}

void set_error_from_cpp(PyObject* other) {
  try {
    throw;
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (py::builtin_exception& e) {
    e.set_error();
  } catch (const pyexact::ValueError& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const pyexact::TypeError& e) {
    PyErr_SetString(PyExc_TypeError, e.what());
  } catch (const pyexact::RuntimeError& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  } catch (const pyexact::OsError& e) {
    py::str filename = from_utf8(e.filename);
    errno = e.err_no;
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, filename.ptr());
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_SetString(other, e.what());
  }
}

}  // namespace pyglue
