#pragma once

#include "FourAxisPipeline.h"

#include <array>
#include <string>
#include <vector>

// What every four-axis pipeline shares: the checks made before planning, the text layout
// of a combined program and the transform record at its head. Any thread.

// Throws std::invalid_argument with the pipeline's English message for the first bad value.
void checkFourAxisParams(const FourAxisPipelineParams &params);

// The stage programs in order, each under its toolpath record and tool change, its
// ";@FNK|TOOL|" records renumbered to the stage's tool, closed by a spindle and coolant stop;
// "M30" at the end. Writes no whole-turn A shift lines: a caller whose stages do not each
// start and end at a safe radius must not combine them this way.
std::string combineFourAxisStages(const std::vector<FourAxisStageProgram> &stages);

// ";@FNK|TRIDEXEL_TRANSFORM|m00=..|..|m33=.." with 9 significant digits, column i, row j.
std::string fourAxisTransformRecord(const std::array<float, 16> &transform);
