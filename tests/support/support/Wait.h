#pragma once

#include <functional>

namespace fenrik::test {

// Runs the event loop in short slices until `done` holds; false when it still
// does not after `limitMs`.
bool waitUntil(const std::function<bool()> &done, int limitMs = 10000);

} // namespace fenrik::test
