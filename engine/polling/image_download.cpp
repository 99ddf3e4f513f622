// engine/polling/image_download.cpp: the AP commands of an image download.
#include "engine/polling/image_download.h"

namespace sweep {
namespace {

/// "<scheme>://<address>/<path without leading slashes> flash:<file name>".
std::string copy_command(std::string_view scheme, const FileServer& server) {
  std::string_view path = server.path;
  std::size_t slash = path.rfind('/');
  std::string_view file_name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The slash after the address is added below, so leading ones are dropped; a path of slashes
  // only leaves nothing.
  std::size_t first = path.find_first_not_of('/');
  std::string_view server_path = first == std::string_view::npos ? "" : path.substr(first);
  std::string command = "copy ";
  command.append(scheme).append("://").append(server.address).append("/");
  command.append(server_path).append(" flash:").append(file_name);
  return command;
}

}  // namespace

std::vector<std::string> image_download_commands(const FileServer& server) {
  // The login commands come before the copy, which relies on them.
  if (server.protocol == "SFTP") {
    return {"ip sftp username " + std::string(server.user),
            "ip sftp password " + std::string(server.password), copy_command("sftp", server)};
  }
  return {copy_command("tftp", server)};
}

}  // namespace sweep
