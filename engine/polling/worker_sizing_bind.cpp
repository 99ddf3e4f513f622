// engine/polling/worker_sizing_bind.cpp: compute_max_workers, the poller's worker count.
#include "engine/module_bind.h"
#include "engine/polling/worker_sizing.h"

namespace sweep {
namespace {

py::object py_compute_max_workers(const py::dict& g, pyglue::Args& a) {
  int overflow = 0;
  long long n = PyLong_AsLongLongAndOverflow(a[0].ptr(), &overflow);
  if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow < 0 || (overflow == 0 && n <= 0)) return py::int_(1);
  if (overflow == 0 && n <= kLargestExactCount) return py::int_(worker_count(n));
  // Beyond 2**53 a double no longer holds the count exactly: let the runtime divide, as
  // math.ceil(n / 10) does (an OverflowError for counts beyond the float range included).
  py::object share = global(g, "math").attr("ceil")(a[0] / py::int_(10));
  return share > py::int_(1) ? share : py::int_(1);
}

}  // namespace

void bind_worker_sizing(const ModuleContext& ctx) {
  ctx.def({"compute_max_workers",
           {pyglue::arg("ap_filtered_cnt", pyglue::Kind::integer)},
           "int",
           [g = ctx.globals](pyglue::Args& a) { return py_compute_max_workers(g, a); }});
}

}  // namespace sweep
