#pragma once

// The knife angles a tangential-cut program writes, read back for the knife tests of the
// preview and of the work area.

#include <string>
#include <vector>

namespace knifetest {

// The G-code knife angles of a program (the C of every G1 line that starts with one), in order.
std::vector<double> programAngles(const std::string &program);
// Angles in hundredths without consecutive repeats, as the knife's writer puts them.
std::vector<double> writtenForm(const std::vector<double> &angles);

} // namespace knifetest
