// engine/messages.cpp: the texts of engine/messages.h.
#include "engine/messages.h"

namespace sweep::messages {

// --- Start-up, paths and configuration -----------------------------------------------------

// --- Controller: login, inventory, selection, command runs ----------------------------------

// --- AP polling: sessions, commands, transfers, the poller -----------------------------------

}  // namespace sweep::messages
