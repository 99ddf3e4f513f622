// pyglue/function_bind.h: the Python-faithful callable type that every public entry point uses.
//
// pybind11's function objects carry no __annotations__ and no __signature__, so each module makes
// its own small callable type: vectorcall with positional-or-keyword binding and defaults, the
// argument conventions of `Kind`, method binding through __get__, and the attributes a Python
// function has (__name__, __qualname__, __module__, __doc__, __annotations__, __signature__).
#pragma once

#include <pybind11/pybind11.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pyglue/text_bind.h"

namespace pyglue {

namespace py = pybind11;

/// How an argument is checked before the body runs.
enum class Kind {
  any,      // passed unchanged
  str,      // exactly str, else TypeError
  bytes,    // exactly bytes, else TypeError
  list,     // exactly list, else TypeError
  dict,     // exactly dict, else TypeError
  integer,  // int unchanged; another number through int(); else TypeError
};

struct Param {
  std::string name;
  Kind kind = Kind::any;
  std::optional<std::string> annotation;  // the text of __annotations__[name]
  py::object default_value;               // null handle: required

  /// The same parameter with a default value.
  Param defaults_to(py::object value) const {
    Param p = *this;
    p.default_value = std::move(value);
    return p;
  }
};

/// An unchecked, unannotated parameter.
Param arg(const char* name);
/// A checked parameter; its annotation is the kind's type name ("str", "bytes", "int", "list",
/// "dict") unless `annotation` is given.
Param arg(const char* name, Kind kind, const char* annotation = nullptr);
/// An unchecked parameter that carries an annotation (such as "Optional[int]" or "ApRow").
Param annotated(const char* name, const char* annotation);

/// The bound arguments, in declaration order, after their checks.
using Args = std::vector<py::object>;
using Body = std::function<py::object(Args&)>;

struct Def {
  Def(std::string name_, std::vector<Param> params_, std::optional<std::string> returns_,
      Body body_, std::optional<std::string> doc_ = std::nullopt)
      : name(std::move(name_)),
        params(std::move(params_)),
        returns(std::move(returns_)),
        body(std::move(body_)),
        doc(std::move(doc_)) {}

  std::string name;
  std::vector<Param> params;
  std::optional<std::string> returns;  // the text of __annotations__["return"]
  Body body;
  std::optional<std::string> doc;
  std::string qualname;  // empty: `name`
};

/// Creates the callable type of one extension module; call once at module initialisation.
/// `type_name` ("Module.function") must have static storage: before 3.12 the type keeps the
/// pointer rather than a copy.
py::object make_function_type(const char* type_name);

/// Builds a callable of the type made by make_function_type.
py::object make_function(py::handle function_type, const std::string& module_name, Def def);

}  // namespace pyglue
