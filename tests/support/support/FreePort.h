#pragma once

#include <QtGlobal>

namespace fenrik::test {

// A loopback port that nobody listened on at the time of the call: for a server to start on,
// or for a connection that is refused.
quint16 freePort();

} // namespace fenrik::test
