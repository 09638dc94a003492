#pragma once

#include <QString>

namespace fenrik::test {

// The checkout the tests were built from, for runs without FENRIK_SOURCE_DIR.
QString defaultSourceDir();

} // namespace fenrik::test
