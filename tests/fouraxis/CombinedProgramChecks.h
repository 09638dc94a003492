#pragma once

#include <string>
#include <vector>

namespace fouraxistest {

// The A angle of every motion line of a program, split into the blocks of a combined program
// (a new block at each "; ===== BEGIN" comment; a source program is one block).
using RotaryTrace = std::vector<std::vector<double>>;

// A test-only reading of G0/G1 lines and their A words: its own tokeniser, numbers read in the
// classic locale. It shares no code with the combination or the program reader, so a fault
// in either cannot hide itself here.
RotaryTrace traceRotaryWords(const std::string &program);

// The same trace as the program reader (GcodeMotionParser) sees it, one block per run of
// points of one tool; the points before the first tool change are left out.
RotaryTrace traceWithProgramReader(const std::string &program);

// What is wrong with the A motion of a combined program against its sources: a block not
// shifted by whole turns, the first moving block shifted at all, source A words that do not
// appear in order in their block, and any move that turns A by more than 180 degrees (but
// the turn from the program's first move, which starts where the machine happens to stand).
std::vector<std::string> rotaryProblems(const RotaryTrace &combined,
                                        const std::vector<RotaryTrace> &sources);

// Feed moves (G1) of a block before a spindle start (M3 or M4) in it, by the test's own
// reading of the lines.
std::vector<std::string> spindleProblems(const std::string &program);

} // namespace fouraxistest
