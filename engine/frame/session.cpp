// engine/frame/session.cpp: the keywords, login attempts and closing signs of a device session.
#include "engine/frame/session.h"

namespace sweep::session {

std::vector<Keyword> keywords_of(Peer peer) {
  std::vector<Keyword> passed;
  for (const Keyword& keyword : kKeywords) {
    if (peer == Peer::ap || !keyword.ap_only) passed.push_back(keyword);
  }
  return passed;
}

bool login_again(int attempts_made) { return attempts_made < kLoginAttempts; }

bool closed_by_device(const ChannelSigns& signs) {
  return signs.closed.value_or(false) || signs.eof_received.value_or(false) ||
         !signs.transport_active.value_or(true);
}

}  // namespace sweep::session
