#pragma once

#include <QString>

namespace fenrik::test {

// Path of a fixture below tests/data/ of the source tree.
QString testDataPath(const QString &relative);
// The shared reference folder beside the checkout, or an empty string when it
// is absent (tests that need it skip then).
QString sharedDir();
// A file the build made, given relative to this test program's folder (as
// fenrik_test_locate defines it), as an absolute path.
QString builtFile(const char *relativeToProgram);

} // namespace fenrik::test
