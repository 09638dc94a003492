#pragma once

#include <platform/StrideStop.h>

#include <cstddef>

namespace gcode::detail {

// Asks the job's Stop every 2^14 moves (or pixels) a writer handles inside one toolpath: a
// toolpath of millions of moves is heard within a few milliseconds of text. Made from the
// writer's job: a writer on a helper (whose state has no job) never asks; text written ahead
// on a helper for a writer with a job uses StopAsk::reading.
using StopAsk = StrideStop<std::size_t(1) << 14>;

} // namespace gcode::detail
