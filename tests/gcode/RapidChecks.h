#pragma once

// A program's rapids as three readers see them (the program's own reader, the tests'
// interpreter and LinuxCNC's rs274) and the checks that they keep above the stock: after every
// tool change the tool first rises straight to the clearance height, and no rapid moves in XY
// at or below the stock's top.

#include "Rs274Reader.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace gcodetest {

// Where one rapid or feed move ends, with the tool in the spindle (0 before the first change).
struct RapidStep
{
    bool rapid = false;
    glm::dvec3 to{0.0};
    int tool = 0;
};

std::vector<RapidStep> programReaderSteps(const std::string &program);
// The interpreter knows no tools: they are counted from the "T.. M6" lines.
std::vector<RapidStep> interpreterSteps(const std::string &program, glm::dvec3 start);
std::vector<RapidStep> rs274Steps(const rs274::Reading &reading);

// Adds a failure for each tool whose first move is not a rise straight up to safeZ, and for
// each rapid that moves in XY at or below stockTop; the number of tool changes seen.
int expectSafeRapids(const std::vector<RapidStep> &steps, double safeZ, double stockTop,
                     glm::dvec3 start, const char *reader);

} // namespace gcodetest
