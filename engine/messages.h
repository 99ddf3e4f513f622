// engine/messages.h: every log line and fixed message of SweepCore, one function per text. The
// host shows these lines to people and tests read them, so every byte counts; the glue passes the
// text forms of its values (UTF-8, lone surrogates in their three-byte form) and sends the result
// to the log or raises it, deciding nothing itself.
#pragma once

#include <string>
#include <string_view>

namespace sweep::messages {

// --- Start-up, paths and configuration -----------------------------------------------------

// --- Controller: login, inventory, selection, command runs ----------------------------------

// --- AP polling: sessions, commands, transfers, the poller -----------------------------------

}  // namespace sweep::messages
