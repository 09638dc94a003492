// Writes what the program makes of every real board side, to compare two builds line by line:
// the read (the shapes' segments and the merged copper, hashed over their exact bytes), each
// width's verdict asked alone, the width selected among all four and the coverage numbers
// (exact, in hexadecimal, and in decimal).
//
//   pcb_board_dump > sides.txt

#include "GerbvSides.h"

#include <pcb/PcbCopperSuitability.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Fnv
{
    std::uint64_t h = 14695981039346656037ull;
    void add(const void *data, std::size_t size)
    {
        const auto *p = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < size; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
};

std::uint64_t hashOf(const Clip::PathsD &paths, std::size_t &points)
{
    Fnv f;
    points = 0;
    for (const Clip::PathD &path : paths) {
        const std::uint64_t n = path.size();
        f.add(&n, sizeof n);
        for (const Clip::PointD &p : path) {
            f.add(&p.x, sizeof p.x);
            f.add(&p.y, sizeof p.y);
        }
        points += path.size();
    }
    return f.h;
}

} // namespace

int main()
{
    const std::vector<double> widths{0.1276, 0.1368, 0.2368, 0.3677};
    int missing = 0;
    for (const pcbsides::Side &s : pcbsides::realSides()) {
        pcbsides::Layer l;
        if (!pcbsides::loadLayer(s.side == 2 ? s.files + "~bottom" : s.files, l)) {
            std::printf("%s unread\n", s.label);
            ++missing;
            continue;
        }
        Fnv segments;
        segments.add(l.segments.data(), l.segments.size() * sizeof(float));
        std::size_t points = 0;
        const std::uint64_t copper = hashOf(l.copper.rings, points);
        std::printf("%s read segments=%zu %016llx copper rings=%zu points=%zu %016llx\n", s.label,
                    l.segments.size(), static_cast<unsigned long long>(segments.h),
                    l.copper.rings.size(), points, static_cast<unsigned long long>(copper));
        for (const double w : widths) {
            pcbForgetCopperSuitability();
            const PcbToolSuitabilityResult r =
                analyzeToolSuitability(l.copper, l.board, s.side, {w}, 0.0);
            std::printf("%s width %.4f %s\n", s.label, w,
                        r.selectedIndex == 0 ? "isolates" : "fails");
        }
        pcbForgetCopperSuitability();
        const PcbToolSuitabilityResult r =
            analyzeToolSuitability(l.copper, l.board, s.side, widths, 1.0);
        const PcbCoverageResult &c = r.coverage;
        std::printf("%s selected %d ok %d coverage ok %d board %a clearance %a copper %d "
                    "outline %d\n",
                    s.label, r.selectedIndex, r.ok ? 1 : 0, c.ok ? 1 : 0, c.boardArea,
                    c.clearanceArea, c.copperContourCount, c.outlineContourCount);
        std::printf("%s reachable %a %.12g\n", s.label, c.reachableArea, c.reachableArea);
    }
    return missing == 0 ? 0 : 1;
}
