/*
 * Builds each notice in a fixed stack buffer and passes it to the console or standard error, then
 * to the listener if one is set. Two remembered texts steer this: latest_ for queries, last_ for
 * spotting repeats.
 */
#include "platform/port_notices.h"

#include <cstdio>
#include <cstring>

namespace zqt {

void PortNotices::compose(char (&text)[kSize], const char* port, const char* where, const char* what,
                          int err) {
  if (err != 0) {
    std::snprintf(text, sizeof text, "%s (%s): %s: %s", port, where, what, std::strerror(err));
  } else {
    std::snprintf(text, sizeof text, "%s (%s): %s", port, where, what);
  }
}

void PortNotices::tell(const char* port, const char* where, const char* what, int err) {
  char text[kSize];
  compose(text, port, where, what, err);
  // Recorded before the repeat check, so a suppressed repeat still counts as the latest.
  latest_ = text;
  if (last_ == text) return;
  last_ = text;
  say(text);
}

void PortNotices::lost(const char* port, const char* where, const char* what, int err) {
  char text[kSize];
  compose(text, port, where, what, err);
  latest_ = text;
  // Left empty, so even an identical tell() right after is shown.
  last_.clear();
  say(text, true);
}

void PortNotices::advise(const char* port, const char* where, const char* advice) {
  char text[kSize];
  std::snprintf(text, sizeof text, "%s (%s): %s", port, where, advice);
  say(text);
}

void PortNotices::say(const char* text, bool lost) {
  if (console_ != nullptr) {
    console_->notice(text);
  } else {
    std::fprintf(stderr, "zqt: %s\n", text);
  }
  if (listener_ == nullptr) return;
  if (lost) {
    listener_->port_lost(text);
  } else {
    listener_->port_notice(text);
  }
}

}  // namespace zqt
