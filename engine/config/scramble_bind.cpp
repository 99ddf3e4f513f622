// engine/config/scramble_bind.cpp: scrambled secret values: _xor_bytes, encrypt_value and
// decrypt_value.
//
// The stored form is ENC_PREFIX followed by the Base64 of the secret's UTF-8 bytes XOR the UTF-8
// bytes of _XOR_KEY. Every module-level name (the constants, base64, _xor_bytes) is looked up
// when used, as the host may replace it.
#include "engine/config/secrets.h"
#include "engine/module_bind.h"
#include "pyexact/open_settings.h"

namespace sweep {
namespace {

using pyglue::Args;
using pyglue::Kind;

std::string_view bytes_view(const py::object& b) {
  return {PyBytes_AS_STRING(b.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(b.ptr()))};
}

py::object xor_bytes(Args& a) {
  std::optional<std::string> combined = xor_with_key(bytes_view(a[0]), bytes_view(a[1]));
  if (!combined) {
    // The runtime's own error for `i % 0`, so the message is the one of its version.
    py::object zero = py::int_(0);
    Py_XDECREF(PyNumber_Remainder(zero.ptr(), zero.ptr()));
    throw py::error_already_set();
  }
  return py::bytes(*combined);
}

py::object utf8_encoded(const py::object& text) { return text.attr("encode")(pyexact::kUtf8); }

py::object encrypt_value(const py::dict& g, Args& a) {
  const py::object& val = a[0];
  if (!truthy(val)) return val;
  py::object combined =
      global(g, "_xor_bytes")(utf8_encoded(val), utf8_encoded(global(g, "_XOR_KEY")));
  py::object body = global(g, "base64").attr("b64encode")(combined).attr("decode")("ascii");
  return global(g, "ENC_PREFIX") + body;
}

py::object decrypt_value(const py::dict& g, Args& a) {
  const py::object& val = a[0];
  py::object prefix = global(g, "ENC_PREFIX");
  if (!truthy(val) || !truthy(val.attr("startswith")(prefix))) return val;
  try {
    py::object body = val[py::slice(py::int_(py::len(prefix)), py::none(), py::none())];
    // b64decode's default mode drops characters outside the alphabet and fails on bad padding.
    py::object scrambled = global(g, "base64").attr("b64decode")(utf8_encoded(body));
    py::object raw = global(g, "_xor_bytes")(scrambled, utf8_encoded(global(g, "_XOR_KEY")));
    return raw.attr("decode")(pyexact::kUtf8);
  } catch (py::error_already_set& e) {
    // A damaged or foreign stored form comes back as it is, marker included.
    if (!is_ordinary(e)) throw;
    return val;
  }
}

}  // namespace

void bind_scramble(const ModuleContext& ctx) {
  auto val = [] { return pyglue::arg("val", Kind::str); };
  ctx.def({"_xor_bytes",
           {pyglue::arg("data", Kind::bytes), pyglue::arg("key", Kind::bytes)},
           "bytes",
           xor_bytes});
  ctx.def({"encrypt_value", {val()}, "str", ctx.with_globals(encrypt_value)});
  ctx.def({"decrypt_value", {val()}, "str", ctx.with_globals(decrypt_value)});
}

}  // namespace sweep
