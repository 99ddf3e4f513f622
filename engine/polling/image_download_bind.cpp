// engine/polling/image_download_bind.cpp: _build_image_download_cmd, the AP commands of an image
// download from the configured file server.
#include "engine/module_bind.h"
#include "engine/polling/image_download.h"
#include "engine/polling/py_values.h"

namespace sweep {
namespace {

py::object py_build_image_download_cmd(pyglue::Args& a) {
  py::object ini = a[0].attr("ini");
  // Read in this order, each through the store's get with its default for a missing key.
  std::string protocol = text_form(ini.attr("get")("FTP", "ftp_proto", "TFTP"));
  std::string address = text_form(ini.attr("get")("FTP", "ftp_addr", ""));
  std::string path = text_form(ini.attr("get")("FTP", "ftp_path", ""));
  std::string user = text_form(ini.attr("get")("FTP", "ftp_user", ""));
  std::string password = text_form(ini.attr("get")("FTP", "ftp_pasw", ""));
  py::list commands;
  for (const std::string& command :
       image_download_commands({protocol, address, path, user, password})) {
    commands.append(pyglue::from_utf8(command));
  }
  return commands;
}

}  // namespace

void bind_image_download(const ModuleContext& ctx, py::dict& ns) {
  ns["_build_image_download_cmd"] = ctx.method(
      "SweepCore",
      {"_build_image_download_cmd", {pyglue::arg("self")}, "list", py_build_image_download_cmd});
}

}  // namespace sweep
