// engine/polling/image_download.h: the AP commands that copy an image file from the configured
// file server into the AP's flash.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sweep {

/// The file-server settings of the configuration's "FTP" section, as text.
struct FileServer {
  std::string_view protocol;  // "SFTP" (exactly) selects SFTP; anything else TFTP
  std::string_view address;
  std::string_view path;  // path of the image file on the server
  std::string_view user;
  std::string_view password;
};

/// For SFTP: "ip sftp username <user>", "ip sftp password <password>" and the "copy sftp://"
/// command; for any other protocol the one "copy tftp://" command. Nothing is validated.
std::vector<std::string> image_download_commands(const FileServer& server);

}  // namespace sweep
