// The fitter's point-group reader on any bytes: every point it keeps is finite, no group is
// empty, the bound holds, and what it read writes out and reads back the same (up to the 16
// decimals the text keeps).

#include "FuzzInvariant.h"

#include <toolpath/fitting/FitDumpFormat.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInvariant check{"point groups"};
    constexpr std::size_t maxPoints = 4096;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    toolpath::PointGroups groups;
    const bool ok = toolpath::parsePointGroups(text, groups, maxPoints);
    std::size_t total = 0;
    for (const auto &group : groups) {
        check(!group.empty(), "empty group kept");
        for (const auto &p : group)
            check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z),
                  "point not finite");
        total += group.size();
    }
    check(total <= maxPoints, "bound exceeded");
    check(ok || groups.empty(), "groups kept after refusal");
    toolpath::PointGroups again;
    check(toolpath::parsePointGroups(toolpath::formatPointGroups(groups), again, maxPoints),
          "written groups refused");
    check(again.size() == groups.size(), "group count differs after a write and a read");
    auto near = [](float a, float b) {
        return std::fabs(double(a) - double(b)) <= 1e-15 + 1e-7 * std::fabs(double(a));
    };
    for (std::size_t g = 0; g < groups.size(); ++g) {
        check(again[g].size() == groups[g].size(), "group size differs after a read back");
        for (std::size_t k = 0; k < groups[g].size(); ++k) {
            const auto &a = groups[g][k], &b = again[g][k];
            check(near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z), "point moved");
        }
    }
    return 0;
}
