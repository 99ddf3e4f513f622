// engine/polling/image_download_bind.cpp: placeholder until this concept is bound.
#include "engine/bindings.h"

namespace sweep {

void bind_image_download(const ModuleContext&, py::dict&) {}

}  // namespace sweep
