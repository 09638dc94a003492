#pragma once

#include <functional>

namespace fenrik::test {

// Runs the event loop until `done` holds; false when it still does not after
// `limitMs`. Sleeps between events instead of spinning, so parallel test
// processes on few cores do not starve each other.
bool waitUntil(const std::function<bool()> &done, int limitMs = 10000);

// Runs the event loop for `ms`, for work that needs time to happen (an
// animation to finish, a peer to answer). Never use it to show that something
// does not happen: assert on the timer or the state instead.
void settle(int ms);

// Deletes the objects whose deleteLater() has been called.
void flushDeletes();

} // namespace fenrik::test
