#pragma once

#include <string>
#include <vector>

namespace fenrik::bench {

// Runs program with the arguments, its standard output (and standard error when asked)
// discarded, and waits for it: its exit code, or -1 when it could not start or did not exit.
// No shell: the arguments reach it as they are.
int runQuietChild(const std::string &program, std::vector<std::string> arguments,
                  bool discardErrors);

} // namespace fenrik::bench
