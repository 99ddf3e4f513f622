// tests/native/config_controller_probe.cpp: exposes the pure rules of the engine object, the
// configuration store, the paths and the controller operations to the tests.
#include <pybind11/stl.h>

#include "engine/config/ini_store.h"
#include "engine/config/secrets.h"
#include "engine/controller/wlc_parse.h"
#include "engine/engine_object.h"
#include "engine/frame/ap_rows.h"
#include "engine/frame/paths.h"
#include "pyglue/function_bind.h"
#include "pyglue/text_bind.h"
#include "tests/native/probes_bind.h"

namespace probes {
namespace {

namespace py = pybind11;
using pyglue::from_utf8;
using pyglue::utf8;

// Turns an empty optional into None, which keeps "no text" apart from an empty string.
py::object text_or_none(const std::optional<std::string>& text) {
  if (!text) return py::none();
  return from_utf8(*text);
}

// Copies the items into strings that the vector owns, so code that keeps views of them needs just
// the vector to stay alive. An empty list gives an empty vector.
std::vector<std::string> texts(const py::list& items) {
  std::vector<std::string> out;
  for (py::handle item : items) out.push_back(utf8(item));
  return out;
}

}  // namespace

void bind_config_controller_probe(py::module_& m) {
  // The reference names a function-local static, so the lambdas that capture it by reference stay
  // valid after this function has returned.
  const pyexact::text::UnicodeDb& db = pyglue::python_unicode_db();
  m.def("run_number_text",
        [](py::str name) { return text_or_none(sweep::run_number_text(utf8(name))); });
  m.def("next_run_number", [](py::list numbers) { return sweep::next_run_number(texts(numbers)); });
  m.def("session_ending_threads", &sweep::session_ending_threads);
  m.def("shared_work_hand_out", [](std::size_t items, py::list failures) {
    // Takes every item on this thread; offers the errors in turn and answers the one kept.
    sweep::SharedWork work(items);
    py::list taken;
    while (auto i = work.take()) taken.append(*i);
    // Each text becomes a std::runtime_error inside an exception_ptr, offered in list order. Which
    // of them is kept is up to SharedWork.
    for (py::handle failure : failures)
      work.fail(std::make_exception_ptr(std::runtime_error(utf8(failure))));
    py::object first = py::none();
    // An exception_ptr shows its content just by being rethrown. Catching runtime_error is enough,
    // because the errors offered above are of that type; with an empty `failures` list there is
    // nothing to offer and the loop is skipped.
    if (std::exception_ptr failure = work.first_failure()) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::runtime_error& e) {
        first = py::str(e.what());
      }
    }
    return py::make_tuple(taken, first);
  });
  m.def("bundle_base_ancestor", [](py::str folder, py::str parent, std::size_t ancestors) {
    return sweep::bundle_base_ancestor(utf8(folder), utf8(parent), ancestors);
  });
  m.def("date_folder_names", &sweep::date_folder_names);
  // Answers a list of (section name, [(key, value), ...]) in the order of the conversion. Lists
  // rather than dicts keep that order and any repeated key visible to a test.
  m.def("convert_legacy_config", [&db](py::str text) {
    py::list sections;
    for (const sweep::LegacySection& section : sweep::convert_legacy_config(utf8(text), db)) {
      py::list entries;
      for (const auto& [key, value] : section.entries)
        entries.append(py::make_tuple(from_utf8(key), from_utf8(value)));
      sections.append(py::make_tuple(from_utf8(section.name), entries));
    }
    return sections;
  });
  m.def("is_secret_key", [](py::str key) { return sweep::is_secret_key(utf8(key)); });
  // The parser is played by callbacks on the two Python lists. A new section is appended to the
  // very list the test passed in, so a later question about it finds it. A set or a rename is just
  // written to `steps`: `options` stays as given, and both rules see the same options.
  m.def("store_defaults", [](py::list sections, py::list options) {
    // A parser holding `sections` and the (section, key) `options`; answers what the rules did to
    // it, step by step, and whether the store saves after either rule.
    auto holds = [](const py::list& items, py::object item) { return items.contains(item); };
    // Filled by the callbacks in the order they are called, which makes the order of the rules'
    // actions testable. The callbacks hold it by reference, so it must be declared before the
    // parser and outlive it.
    py::list steps;
    sweep::StoreParser parser{
        [&](std::string_view sec) { return holds(sections, from_utf8(sec)); },
        [&](std::string_view sec) {
          sections.append(from_utf8(sec));
          steps.append(py::make_tuple("add_section", from_utf8(sec)));
        },
        [&](std::string_view sec, std::string_view key) {
          // The pair is built as a Python tuple because the lookup goes by Python equality, so
          // `options` must hold (section, key) tuples, not lists.
          return holds(options, py::make_tuple(from_utf8(sec), from_utf8(key)));
        },
        [&](const sweep::Setting& s) {
          steps.append(py::make_tuple("set", std::string(s.section), std::string(s.key),
                                      std::string(s.value)));
        },
        [&](const sweep::KeyRename& r) {
          steps.append(py::make_tuple("rename", std::string(r.section), std::string(r.old_key),
                                      std::string(r.new_key)));
        },
    };
    // Both rules run on the same parser, defaults first, so `steps` lists what the defaults added
    // before any rename. Each result is kept apart, to show which rule asks for a save.
    bool added = sweep::add_missing_defaults(parser);
    bool renamed = sweep::rename_old_key(parser, sweep::kControllerAddressRename);
    return py::make_tuple(steps, added, renamed);
  });
  // None arrives as an empty optional, which stands apart from an existing mode of 0.
  m.def("save_modes", [](std::optional<unsigned> existing) {
    sweep::SaveModes modes = sweep::save_modes(existing);
    return py::make_tuple(modes.create, modes.final);
  });
  m.def("narrows_to_flash_models", [](py::str operation, py::str workflow) {
    return sweep::narrows_to_flash_models(utf8(operation), utf8(workflow));
  });
  m.def("model_group_numbers", [&db](py::str label) -> py::object {
    // Kept as a named string through the loop below, which reads the numbers as string views; a
    // temporary would be gone after the call.
    const std::string text = utf8(label);
    auto numbers = sweep::model_group_numbers(text, db);
    if (!numbers) return py::none();
    py::list out;
    for (std::string_view number : *numbers) out.append(from_utf8(number));
    return std::move(out);
  });
  m.def("distinct_models", [](py::list models) {
    // Lives until the lambda returns, so the lines and the index built from it can refer to its
    // strings.
    const std::vector<std::string> texts_ = texts(models);
    std::vector<sweep::controller::ApLine> lines;
    lines.reserve(texts_.size());
    // Just the middle field is filled; the other two stay empty, so the models alone tell the
    // lines apart.
    for (const std::string& model : texts_) lines.push_back({"", model, ""});
    sweep::controller::ModelIndex index = sweep::controller::distinct_models(lines);
    py::list distinct;
    for (std::string_view model : index.models) distinct.append(from_utf8(model));
    return py::make_tuple(distinct, index.of_line);
  });
  m.def("site_tag_refusal", [&db](py::str tag) {
    return text_or_none(sweep::controller::site_tag_refusal(utf8(tag), db));
  });
}

}  // namespace probes
