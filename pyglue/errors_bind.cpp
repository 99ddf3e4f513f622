// pyglue/errors_bind.cpp: raising from the glue and translating C++ errors.
#include "pyglue/errors_bind.h"

#include <cerrno>

#include "pyglue/text_bind.h"

namespace pyglue {

void raise(PyObject* type, const py::str& message) {
  py::set_error(type, message);
  throw py::error_already_set();
}

void raise_from(PyObject* type, const py::str& message, const py::error_already_set& cause) {
  // The error is instantiated here because a cause and a context can be attached to an instance
  // only, not to a type with a pending message.
  py::object error = py::reinterpret_borrow<py::object>(type)(message);
  // PyException_SetCause and SetContext steal their reference; SetCause also suppresses the
  // context in tracebacks, as `raise ... from` does.
  PyException_SetCause(error.ptr(), cause.value().inc_ref().ptr());
  PyException_SetContext(error.ptr(), cause.value().inc_ref().ptr());
  PyErr_SetObject(type, error.ptr());
  throw py::error_already_set();
}

void set_error_from_cpp(PyObject* other) {
  try {
    // Rethrows the exception in flight so that its type picks the handler. Handlers are tried from
    // top to bottom, so std::exception has to stay last, or it would take bad_alloc too.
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
    // Set after the filename is built, since that call may change errno. The next call reads errno
    // and picks the subclass from it, so ENOENT becomes FileNotFoundError.
    errno = e.err_no;
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, filename.ptr());
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_SetString(other, e.what());
  }
}

}  // namespace pyglue
