// engine/polling/session_state.cpp: whether the device has closed an AP session.
#include "engine/polling/session_state.h"

namespace sweep {

bool closed_by_device(const ChannelSigns& signs) {
  return signs.closed.value_or(false) || signs.eof_received.value_or(false) ||
         !signs.transport_active.value_or(true);
}

}  // namespace sweep
