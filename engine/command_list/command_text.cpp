// engine/command_list/command_text.cpp: what the text of a command says about it.
#include "engine/command_list/command_text.h"

#include "pyexact/text.h"

namespace sweep {

using pyexact::text::contains_lowered;

bool is_image_download(std::string_view command) {
  return contains_lowered(command, "archive download-sw");
}

bool is_transfer(std::string_view command) {
  return contains_lowered(command, "sftp://") || contains_lowered(command, "scp://");
}

}  // namespace sweep
