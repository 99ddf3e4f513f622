// engine/command_list/command_text.h: what the text of a command says about it (a transfer, an
// image download), case ignored as `needle in command.lower()` does
// (pyexact::text::contains_lowered).
#pragma once

#include <string_view>

namespace sweep {

/// Whether `command` downloads an AP image ("archive download-sw").
bool is_image_download(std::string_view command);

/// Whether `command` copies a file through a server that prompts ("sftp://" or "scp://"), which
/// the per-AP poll runs interactively.
bool is_transfer(std::string_view command);

}  // namespace sweep
