#pragma once

#include "FclReference.h"

#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/collision/ToolPose.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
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

// The machine pose in the planning frame, written out from the machine's axes rather than
// taken from the code under test: tip (Y cos A + Z sin A, Z cos A - Y sin A, X), shank along
// (sin A, cos A, 0).
fouraxis::PlanningToolPose planningPoseOfMachine(double x, double y, double z, double aDegrees);

struct ProgramAudit
{
    int samples = 0;
    int contacts = 0;
    int nearPart = 0; // samples below the safe radius
};

// Every move of the program as the program reader reads it, sampled every 0.05 mm and 0.5
// degrees, each sample asked of FCL with the tool of its number, to the holder's top. With
// onlyTool, the moves of that tool alone: the gouge audit of one block. A margin above 0 asks
// with the tool shrunk by it all round, for a finish whose tool is meant to touch the part;
// tapered tools always go as a stack of FCL spheres and cylinders inside them.
ProgramAudit auditProgramWithFcl(const std::string &program, const FclReference &reference,
                                 const std::map<std::int32_t, fouraxis::ToolBody> &tools,
                                 double safeRadius, std::optional<std::int32_t> onlyTool = {},
                                 double margin = 0);

// Whether the same audit finds any contact, ending at the first: the check that an audit
// can fail, on a program made to gouge.
bool programTouchesByFcl(const std::string &program, const FclReference &reference,
                         const std::map<std::int32_t, fouraxis::ToolBody> &tools,
                         std::optional<std::int32_t> onlyTool = {}, double margin = 0);

// The flutes of the tool grown by `grow` all round, the end too; the shank and holder as
// they are. What a stage that must leave `grow` on the part may not touch.
FclReference::ToolStack flutesGrownBy(const fouraxis::ToolBody &tool, double grow);

// The moves of tool `number` sampled as auditProgramWithFcl does, each asked of FCL with the
// flutes grown by clearance: a contact is a place the tool came nearer the part than that.
ProgramAudit auditClearanceWithFcl(const std::string &program, const FclReference &reference,
                                   const fouraxis::ToolBody &tool, std::int32_t number,
                                   double clearance, double safeRadius);

// For each point, the least distance from it to the body of tool `number` (toolStackInside
// with no margin) over that tool's moves, sampled as auditProgramWithFcl samples them: what the
// program leaves on a surface point, below 0 where the tool went into it. The test's own
// geometry of balls and cylinders; points and the answer in the planning frame, mm.
std::vector<double> leftOnPoints(const std::string &program, const fouraxis::ToolBody &tool,
                                 std::int32_t number,
                                 const std::vector<std::array<double, 3>> &points);

// The tool body to its whole length, less margin all round, as an FCL stack: the ball of a
// ball or tapered ball end, then cylinders 0.25 mm long inside the profile, then the holder.
FclReference::ToolStack toolStackInside(const fouraxis::ToolBody &tool, double margin);

} // namespace fouraxistest
