/*
 * Flattens an operation's result into one ordered list of previews: the toolpaths layer by layer,
 * the drill marks slipped in among layer 0's, the laser plates last.
 */
#include "OperationResult.h"

namespace cam {

std::vector<ResultEntry> resultEntries(const OperationResult &made)
{
    std::vector<ResultEntry> entries;
    std::size_t mark = 0;
    // mark only moves forward, so the marks must ascend by beforePath: a mark for path 1 stored
    // after one for path 3 would wait behind it.
    auto marksBefore = [&](std::size_t path) {
        for (; mark < made.drillMarks.size() && made.drillMarks[mark].beforePath <= path; ++mark)
            entries.push_back({0, nullptr, &made.drillMarks[mark]});
    };
    for (const auto &[layer, paths] : made.passes)
        for (std::size_t k = 0; k < paths.size(); ++k) {
            if (layer == 0)
                marksBefore(k);
            entries.push_back({layer, paths[k], nullptr});
        }
    // Markers after the first layer's last toolpath, or without any toolpath.
    marksBefore(made.drillMarks.empty() ? 0 : made.drillMarks.back().beforePath);
    for (const LaserPlate &plate : made.plates)
        entries.push_back({0, nullptr, nullptr, &plate});
    return entries;
}

} // namespace cam
