// engine/command_list/command_text.h: case-insensitive tests on command and device text, and what
// they say about a command (transfer, image download).
//
// The tests stand for `needle in text.lower()` with an ASCII needle in lower case. Of all
// non-ASCII characters, str.lower() maps only U+212A (to "k") and U+0130 (to "i" plus U+0307) to
// ASCII; so an ASCII comparison that ignores case gives the same answer for every needle here,
// none of which holds a "k" or ends with an "i" (an "i" from U+0130 is always followed by U+0307).
#pragma once

#include <string_view>

namespace sweep {

/// Whether `needle` (ASCII, lower case, without "k", not ending in "i") occurs in `text` when
/// `text` is lower-cased.
bool contains_lowered(std::string_view text, std::string_view needle);

/// Whether `command` downloads an AP image ("archive download-sw").
bool is_image_download(std::string_view command);

/// Whether `command` copies a file through a server that prompts ("sftp://" or "scp://"), which
/// the per-AP poll runs interactively.
bool is_transfer(std::string_view command);

}  // namespace sweep
