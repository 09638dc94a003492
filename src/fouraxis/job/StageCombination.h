#pragma once

#include "FourAxisJob.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fouraxis {

// One stage program handed to the combination.
struct StageEntry
{
    std::string name;
    std::string program;
    std::int32_t toolNumber = 0;
};

// The stage programs in order as one program, each block under its toolpath records and tool
// change. Throws what the combination refuses.
std::string combineStagePrograms(const std::vector<StageEntry> &entries, double safeRadius,
                                 const HandoffCheck &check);

} // namespace fouraxis
