#pragma once

#include <ostream>

namespace lzpack {

// The whole program: parses the command line, runs one operation and prints its result.
// Returns the exit code (0 success or help, 1 usage error or failed run).
int runLzpack(int argc, char **argv, std::ostream &out, std::ostream &err);

} // namespace lzpack
