#pragma once

// Readable names for the cases of parameterised suites: without a name
// generator GoogleTest numbers them, and lists the value of a struct without
// a printer as its raw bytes, which change from build to build.

#include <string>

namespace fenrik::test {

// text made a case name: ASCII letters and digits are kept, every other run
// of characters becomes one '_', with none at either end. "Empty" for an
// empty text, "Blank" for one without letters or digits.
std::string caseName(const std::string &text);

} // namespace fenrik::test
