#pragma once

#include <functional>

namespace fenrik::test {

// How many times longer than on an idle machine a guard against a hang waits:
// FENRIK_TEST_TIME_SCALE (a whole number from 1 to 100), which CTest sets from the load and
// the cores when the run starts (cmake/TestTimeScale.cmake); 1 when unset or not a number.
int timeScale();

// A deadline that only guards against a hang, `ms` on an idle machine, stretched by
// timeScale() and by as much again as the load has grown past it since the run started: for a
// child process to start, a peer to answer, a wait of Qt's that takes a limit. Never a figure
// a test asserts on.
int guardMs(int ms);

// Runs the event loop until `done` holds; false when it still does not after
// limitMs × timeScale() of an idle machine's time: while the load is past the scale, the
// limit's clock runs slower by as much. Sleeps between events instead of spinning, so parallel test
// processes on few cores do not starve each other.
bool waitUntil(const std::function<bool()> &done, int limitMs = 10000);

// Runs the event loop for `ms`, for work that needs time to happen (an
// animation to finish, a peer to answer). Never use it to show that something
// does not happen: assert on the timer or the state instead.
void settle(int ms);

// Deletes the objects whose deleteLater() has been called.
void flushDeletes();

} // namespace fenrik::test
