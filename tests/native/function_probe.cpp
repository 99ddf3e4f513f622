// tests/native/function_probe.cpp: sample callables of pyglue's function type, declared as the
// engine declares its entry points.
#include <cerrno>

#include "pyexact/errors.h"
#include "pyglue/function_bind.h"
#include "tests/native/probes_bind.h"

namespace probes {
namespace {

namespace py = pybind11;
using pyglue::Args;
using pyglue::Kind;

// Given as the module to each callable that `def` makes. The type name in bind_function_probe
// spells out the same prefix.
constexpr const char* kModule = "_airtrace_probe";

// Copies a[0] to a[size - 1] in order, so a test can compare the bound arguments with one tuple.
// With a size of 0 the tuple is empty.
py::object echo(Args& a) {
  py::tuple out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = a[i];
  return std::move(out);
}

// Needs at least one argument; the callables that use it declare exactly one parameter.
py::object first(Args& a) { return a[0]; }

/// Throws the pure error named by the first argument, with the second as message or file name.
py::object raise_error(Args& a) {
  std::string kind = a[0].cast<std::string>();
  std::string text = pyglue::utf8(a[1]);
  if (kind == "ValueError") throw pyexact::ValueError(text);
  if (kind == "TypeError") throw pyexact::TypeError(text);
  if (kind == "RuntimeError") throw pyexact::RuntimeError(text);
  // Python picks the OSError subclass by errno: ENOENT stands for FileNotFoundError and EACCES for
  // PermissionError. The text takes the place of the file name here.
  if (kind == "FileNotFoundError") throw pyexact::OsError(ENOENT, text);
  if (kind == "PermissionError") throw pyexact::OsError(EACCES, text);
  // An unknown kind ends as a plain standard exception instead of a pyexact one.
  throw std::logic_error(text);
}

}  // namespace

void bind_function_probe(py::module_& m) {
  py::object type = pyglue::make_function_type("_airtrace_probe.function");
  auto def = [&](pyglue::Def d) {
    // Copied first, because the next statement moves `d` away and the right side of an assignment
    // is evaluated before the left.
    std::string name = d.name;
    m.attr(name.c_str()) = pyglue::make_function(type, kModule, std::move(d));
  };
  // Two parameters without a default come before two with one, 22 and "x".
  def({"sample",
       {pyglue::arg("host"), pyglue::arg("user", Kind::str),
        pyglue::arg("port", Kind::integer).defaults_to(py::int_(22)),
        pyglue::arg("label").defaults_to(py::str("x"))},
       "str",
       echo});
  def({"no_args", {}, std::nullopt, echo});
  def({"one", {pyglue::arg("a")}, std::nullopt, echo});
  def({"three", {pyglue::arg("a"), pyglue::arg("b"), pyglue::arg("c")}, std::nullopt, echo});
  def({"documented", {}, std::nullopt, echo, "Says what it does."});
  // The callables from here to take_row return their single argument, so a test sees what came
  // through for each Kind.
  def({"take_str", {pyglue::arg("value", Kind::str)}, std::nullopt, first});
  def({"take_bytes", {pyglue::arg("value", Kind::bytes)}, std::nullopt, first});
  def({"take_list", {pyglue::arg("value", Kind::list)}, std::nullopt, first});
  def({"take_dict", {pyglue::arg("value", Kind::dict)}, std::nullopt, first});
  def({"take_int", {pyglue::arg("value", Kind::integer)}, std::nullopt, first});
  // Gives an annotation text beside the Kind, while take_row has a text and no Kind.
  def({"take_rows", {pyglue::arg("value", Kind::list, "List[ApRow]")}, "List[str]", first});
  def({"take_row", {pyglue::annotated("value", "ApRow")}, std::nullopt, first});
  def({"raise_error",
       {pyglue::arg("kind", Kind::str), pyglue::arg("text", Kind::str)},
       std::nullopt,
       raise_error});
}

}  // namespace probes
