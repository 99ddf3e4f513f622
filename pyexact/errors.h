// pyexact/errors.h: the typed errors that pure C++ code throws; pyglue turns each into the Python
// exception of the same name at the one boundary where C++ returns to Python
// (pyglue/errors_bind.h).
#pragma once

#include <stdexcept>
#include <string>

namespace pyexact {

/// Raised in Python as ValueError with the same message.
struct ValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Raised in Python as TypeError with the same message.
struct TypeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Raised in Python as RuntimeError with the same message.
struct RuntimeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Raised in Python as the OSError subclass that the errno selects (FileNotFoundError, ...),
/// carrying errno, its text and the file name, as the runtime's own file errors do.
struct OsError : std::runtime_error {
  OsError(int err, std::string path)
      : std::runtime_error("os error"), err_no(err), filename(std::move(path)) {}
  int err_no;
  std::string filename;
};

}  // namespace pyexact
