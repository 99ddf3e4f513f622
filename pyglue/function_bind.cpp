// pyglue/function_bind.cpp: the callable type (vectorcall, binding of arguments, descriptor and
// function attributes).
#include "pyglue/function_bind.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "pyglue/errors_bind.h"

#ifndef Py_T_PYSSIZET  // the member constants took these names in 3.12
#include <structmember.h>
#define Py_T_PYSSIZET T_PYSSIZET
#define Py_READONLY READONLY
#endif

namespace pyglue {
namespace {

// Kept outside the Python object because tp_alloc returns raw zeroed memory and runs no C++
// constructors, which these members need.
struct Impl {
  explicit Impl(Def d) : def(std::move(d)) {}
  Def def;
  py::object name, qualname, module, doc, annotations;
  std::vector<py::object> param_names;  // interned, for the keyword lookup
  std::size_t required = 0;             // parameters before the first default
};

// The layout that fn_members publishes to the interpreter by offset. The object owns both `dict`
// and `impl`, and fn_dealloc releases them.
struct FunctionObject {
  PyObject_HEAD vectorcallfunc vectorcall;
  PyObject* dict;
  Impl* impl;
};

// Names a kind for both the default annotation and the TypeError text. Kind::any gives null, which
// arg() takes as no annotation; checked() returns before it could format that null.
const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::str:
      return "str";
    case Kind::bytes:
      return "bytes";
    case Kind::list:
      return "list";
    case Kind::dict:
      return "dict";
    case Kind::integer:
      return "int";
    case Kind::any:
      break;
  }
  return nullptr;
}

// CheckExact refuses subclasses as well. The two kinds that fall through to true are settled by
// checked() before it calls this.
bool exact_type_matches(Kind kind, PyObject* value) {
  switch (kind) {
    case Kind::str:
      return PyUnicode_CheckExact(value);
    case Kind::bytes:
      return PyBytes_CheckExact(value);
    case Kind::list:
      return PyList_CheckExact(value);
    case Kind::dict:
      return PyDict_CheckExact(value);
    case Kind::integer:
    case Kind::any:
      break;
  }
  return true;
}

/// The argument after its convention, or null with TypeError set.
PyObject* checked(const Impl& im, const Param& p, PyObject* value) {
  if (p.kind == Kind::any) return Py_NewRef(value);
  if (p.kind == Kind::integer) {
    if (PyLong_CheckExact(value)) return Py_NewRef(value);
    // True is not exactly an int, so it becomes 1 here, and 2.7 becomes 2. The str "5" is not a
    // number and falls through to the TypeError below. A conversion that fails returns null with
    // the error it set itself.
    if (PyNumber_Check(value)) return PyNumber_Long(value);
  } else if (exact_type_matches(p.kind, value)) {
    return Py_NewRef(value);
  }
  PyErr_Format(PyExc_TypeError, "%U() argument '%s' must be %s, not %s", im.qualname.ptr(),
               p.name.c_str(), kind_name(p.kind), Py_TYPE(value)->tp_name);
  return nullptr;
}

// `missing` holds indices into the parameters, in declaration order, and is not empty.
void set_missing_error(const Impl& im, const std::vector<std::size_t>& missing) {
  // Same wording as the interpreter's own message for a missing argument.
  std::string names;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // Two names give "'a' and 'b'"; three give "'a', 'b', and 'c'", where the last separator is
    // chosen once i + 1 reaches the size.
    if (i > 0) names += missing.size() == 2 ? " and " : (i + 1 == missing.size() ? ", and " : ", ");
    names += "'" + im.def.params[missing[i]].name + "'";
  }
  PyErr_Format(PyExc_TypeError, "%U() missing %zu required positional argument%s: %s",
               im.qualname.ptr(), missing.size(), missing.size() == 1 ? "" : "s", names.c_str());
}

// With one required parameter out of three and four arguments, the text reads "takes from 1 to 3
// positional arguments but 4 were given". The singular "argument" needs a total of exactly one,
// and that one required: "from 0 to 1" keeps the plural.
void set_too_many_error(const Impl& im, Py_ssize_t given) {
  std::size_t total = im.def.params.size();
  std::string takes = im.required == total
                          ? std::to_string(total)
                          : "from " + std::to_string(im.required) + " to " + std::to_string(total);
  PyErr_Format(PyExc_TypeError, "%U() takes %s positional argument%s but %zd %s given",
               im.qualname.ptr(), takes.c_str(), total == 1 && im.required == total ? "" : "s",
               given, given == 1 ? "was" : "were");
}

// Binds a call in stages: positional arguments into their slots, keywords into the slots of their
// names, then the surplus check, the defaults and the missing check. Conversion and the body come
// last, so a call that does not bind runs no argument conversion.
PyObject* fn_vectorcall(PyObject* callable, PyObject* const* args, size_t nargsf,
                        PyObject* kwnames) {
  auto* self = reinterpret_cast<FunctionObject*>(callable);
  const Impl& im = *self->impl;
  const std::size_t count = im.def.params.size();
  // The macro strips the flag bit that a caller may set in nargsf; the raw value is not a count.
  const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
  // Capped at the parameter count, so surplus arguments cannot be written past the end of `given`.
  // They are reported after the keywords.
  const std::size_t positional = std::min(static_cast<std::size_t>(nargs), count);
  // The caller keeps the arguments alive during the call and `im` keeps the defaults, so no
  // reference is needed until checked() takes one. A null slot means not given yet.
  std::vector<PyObject*> given(count, nullptr);  // borrowed
  for (std::size_t i = 0; i < positional; ++i) given[i] = args[i];
  const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  for (Py_ssize_t k = 0; k < nkw; ++k) {
    PyObject* key = PyTuple_GET_ITEM(kwnames, k);
    std::size_t slot = count;
    // Identity first: keyword names written in source are normally interned, as param_names are,
    // so a pointer comparison usually settles it. `slot == count` means not found, and ends both
    // loops on a match.
    for (std::size_t i = 0; i < count && slot == count; ++i) {
      if (key == im.param_names[i].ptr()) slot = i;
    }
    for (std::size_t i = 0; i < count && slot == count; ++i) {
      // Catches equal names that are different objects, such as keys built at run time and passed
      // through **kwargs. The comparison can fail, and its error is passed on.
      int eq = PyObject_RichCompareBool(key, im.param_names[i].ptr(), Py_EQ);
      if (eq < 0) return nullptr;
      if (eq) slot = i;
    }
    if (slot == count) {
      PyErr_Format(PyExc_TypeError, "%U() got an unexpected keyword argument '%S'",
                   im.qualname.ptr(), key);
      return nullptr;
    }
    // In f(1, a=2) the positional 1 already fills the slot of `a`, so the keyword is refused
    // instead of replacing it.
    if (given[slot]) {
      PyErr_Format(PyExc_TypeError, "%U() got multiple values for argument '%s'", im.qualname.ptr(),
                   im.def.params[slot].name.c_str());
      return nullptr;
    }
    // Keyword values follow the positional ones in `args`: with two positional arguments, the
    // first keyword's value is args[2].
    given[slot] = args[nargs + k];
  }
  // The interpreter reports keyword errors before surplus positional arguments.
  if (static_cast<std::size_t>(nargs) > count) {
    set_too_many_error(im, nargs);
    return nullptr;
  }
  // Gathers each gap before reporting, so that one message names them all.
  std::vector<std::size_t> missing;
  for (std::size_t i = 0; i < count; ++i) {
    if (!given[i]) {
      if (im.def.params[i].default_value) {
        // The stored default object itself is used, not a copy, so a body that changes a mutable
        // default changes it for later calls, as in Python.
        given[i] = im.def.params[i].default_value.ptr();
      } else {
        missing.push_back(i);
      }
    }
  }
  if (!missing.empty()) {
    set_missing_error(im, missing);
    return nullptr;
  }
  // The interpreter calls this through a C function pointer, so an exception from the body has to
  // become a Python error here.
  try {
    Args bound;
    bound.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      // Defaults pass through the same check as given arguments, so a parameter that defaults to
      // None needs Kind::any.
      PyObject* value = checked(im, im.def.params[i], given[i]);
      if (!value) return nullptr;
      // `bound` takes over the new reference from checked(), so an early return for a later
      // argument releases the ones already bound.
      bound.push_back(py::reinterpret_steal<py::object>(value));
    }
    py::object result = im.def.body(bound);
    // A body may return a null object to mean None. Otherwise release() hands the result's
    // reference to the caller.
    return result ? result.release().ptr() : Py_NewRef(Py_None);
  } catch (...) {
    set_error_from_cpp();
    return nullptr;
  }
}

void fn_dealloc(PyObject* obj) {
  auto* self = reinterpret_cast<FunctionObject*>(obj);
  // Read before the object is freed. Instances of a heap type hold a reference to their type,
  // which is given back last because tp_free is still reached through it.
  PyTypeObject* type = Py_TYPE(obj);
  Py_CLEAR(self->dict);
  delete self->impl;
  type->tp_free(obj);
  Py_DECREF(type);
}

PyObject* fn_descr_get(PyObject* self, PyObject* obj, PyObject*) {
  // Access through the class returns the callable itself; access through an instance returns a
  // method that passes the instance first.
  if (obj == nullptr || obj == Py_None) return Py_NewRef(self);
  return PyMethod_New(self, obj);
}

PyObject* fn_repr(PyObject* obj) {
  auto* self = reinterpret_cast<FunctionObject*>(obj);
  return PyUnicode_FromFormat("<function %U at %p>", self->impl->qualname.ptr(), obj);
}

Impl& impl_of(PyObject* obj) { return *reinterpret_cast<FunctionObject*>(obj)->impl; }

PyObject* get_name(PyObject* o, void*) { return Py_NewRef(impl_of(o).name.ptr()); }
PyObject* get_qualname(PyObject* o, void*) { return Py_NewRef(impl_of(o).qualname.ptr()); }
PyObject* get_module(PyObject* o, void*) { return Py_NewRef(impl_of(o).module.ptr()); }
PyObject* get_doc(PyObject* o, void*) { return Py_NewRef(impl_of(o).doc.ptr()); }
// Hands out the stored dict and not a copy, so a caller's changes to it show on the next read.
PyObject* get_annotations(PyObject* o, void*) { return Py_NewRef(impl_of(o).annotations.ptr()); }

// Builds a new Signature from the Def on each read, which also delays the import of `inspect`
// until somebody asks.
PyObject* get_signature(PyObject* o, void*) {
  try {
    const Impl& im = impl_of(o);
    py::module_ inspect = py::module_::import("inspect");
    py::object parameter = inspect.attr("Parameter");
    // Parameter.empty tells inspect that a value is absent. None would not do, since it is a valid
    // default.
    py::object empty = parameter.attr("empty");
    py::list params;
    for (const Param& p : im.def.params) {
      py::object annotation = p.annotation ? py::object(from_utf8(*p.annotation)) : empty;
      py::object default_value = p.default_value ? p.default_value : empty;
      params.append(parameter(p.name, parameter.attr("POSITIONAL_OR_KEYWORD"),
                              py::arg("default") = default_value,
                              py::arg("annotation") = annotation));
    }
    py::object returns = im.def.returns ? py::object(from_utf8(*im.def.returns)) : empty;
    return inspect.attr("Signature")(params, py::arg("return_annotation") = returns)
        .release()
        .ptr();
  } catch (...) {
    set_error_from_cpp();
    return nullptr;
  }
}

// A null setter makes the attribute read-only. `__dict__` can be replaced, and its generic
// accessors find the slot through `__dictoffset__` in fn_members.
PyGetSetDef fn_getset[] = {
    {"__name__", get_name, nullptr, nullptr, nullptr},
    {"__qualname__", get_qualname, nullptr, nullptr, nullptr},
    {"__module__", get_module, nullptr, nullptr, nullptr},
    {"__doc__", get_doc, nullptr, nullptr, nullptr},
    {"__annotations__", get_annotations, nullptr, nullptr, nullptr},
    {"__signature__", get_signature, nullptr, nullptr, nullptr},
    {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// A type made from a spec learns these offsets from members with these special names. Without them
// the interpreter would find neither the vectorcall pointer nor the instance dict.
PyMemberDef fn_members[] = {
    {"__vectorcalloffset__", Py_T_PYSSIZET, offsetof(FunctionObject, vectorcall), Py_READONLY,
     nullptr},
    {"__dictoffset__", Py_T_PYSSIZET, offsetof(FunctionObject, dict), Py_READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

}  // namespace

// The null default object marks the parameter as required.
Param arg(const char* name) { return Param{name, Kind::any, std::nullopt, py::object()}; }

Param arg(const char* name, Kind kind, const char* annotation) {
  std::optional<std::string> text;
  // An explicit annotation wins over the kind's name. With Kind::any and no annotation, the text
  // stays unset and the parameter gets no entry in `__annotations__`.
  if (annotation) {
    text = annotation;
  } else if (const char* type_name = kind_name(kind)) {
    text = type_name;
  }
  return Param{name, kind, text, py::object()};
}

Param annotated(const char* name, const char* annotation) {
  return Param{name, Kind::any, std::string(annotation), py::object()};
}

py::object make_function_type(const char* type_name) {
  PyType_Slot slots[] = {
      {Py_tp_call, reinterpret_cast<void*>(PyVectorcall_Call)},
      {Py_tp_descr_get, reinterpret_cast<void*>(fn_descr_get)},
      {Py_tp_repr, reinterpret_cast<void*>(fn_repr)},
      {Py_tp_dealloc, reinterpret_cast<void*>(fn_dealloc)},
      {Py_tp_getset, fn_getset},
      {Py_tp_members, fn_members},
      {0, nullptr},
  };
  // The method descriptor flag lets the interpreter skip `__get__` and pass the instance as the
  // first argument. That holds because fn_descr_get binds in just this way.
  PyType_Spec type_spec = {
      type_name, sizeof(FunctionObject), 0,
      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_VECTORCALL | Py_TPFLAGS_METHOD_DESCRIPTOR, slots};
  // The spec and the slot array are read during this call and may be locals; fn_getset has to
  // outlive the type, which keeps its pointer.
  PyObject* type = PyType_FromSpec(&type_spec);
  if (!type) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(type);
}

py::object make_function(py::handle function_type, const std::string& module_name, Def def) {
  auto* type = reinterpret_cast<PyTypeObject*>(function_type.ptr());
  // The unique_ptr frees the Impl if a step below throws; ownership passes to the Python object at
  // the very end.
  auto impl = std::make_unique<Impl>(std::move(def));
  // Refers to the moved-in definition, as the parameter `def` has been emptied by the move.
  const Def& d = impl->def;
  impl->name = py::str(d.name);
  impl->qualname = py::str(d.qualname.empty() ? d.name : d.qualname);
  impl->module = py::str(module_name);
  impl->doc = d.doc ? py::object(from_utf8(*d.doc)) : py::none();
  py::dict annotations;
  bool seen_default = false;
  for (const Param& p : d.params) {
    // Interned so that fn_vectorcall can match keywords by pointer.
    PyObject* interned = PyUnicode_InternFromString(p.name.c_str());
    if (!interned) throw py::error_already_set();
    impl->param_names.push_back(py::reinterpret_steal<py::object>(interned));
    if (p.annotation) annotations[py::str(p.name)] = from_utf8(*p.annotation);
    if (p.default_value) {
      // Parameters (a, b=1, c=2) give required = 1. In (a, b=1, c) the last one throws, as Python
      // refuses such a def; set_too_many_error relies on the required ones coming first.
      seen_default = true;
    } else if (seen_default) {
      throw std::logic_error(d.name + ": a parameter without default follows one with a default");
    } else {
      impl->required += 1;
    }
  }
  if (d.returns) annotations["return"] = from_utf8(*d.returns);
  impl->annotations = annotations;

  // Allocated after the steps that can throw, so fn_dealloc never meets an object without its
  // Impl.
  PyObject* obj = type->tp_alloc(type, 0);
  if (!obj) throw py::error_already_set();
  auto* self = reinterpret_cast<FunctionObject*>(obj);
  self->vectorcall = fn_vectorcall;
  self->dict = nullptr;
  self->impl = impl.release();
  return py::reinterpret_steal<py::object>(obj);
}

}  // namespace pyglue
