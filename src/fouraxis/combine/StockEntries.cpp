#include "internal/StockEntries.h"

#include <algorithm>
#include <cmath>

namespace fouraxis {

namespace {

// How far the tool's end, toolRadius about machine Z at (y, z), comes to the rotary axis.
double endFromAxis(double y, double z, double toolRadius)
{
    return std::hypot(std::clamp(0.0, y - toolRadius, y + toolRadius), z);
}

StageBlock zOnly(bool rapid, double z)
{
    StageBlock b;
    b.rapid = rapid;
    b.named[2] = true;
    b.values[2] = z;
    return b;
}

} // namespace

StageProgram feedEntriesIntoStock(const StageProgram &program, double stockRadius,
                                  double toolRadius, double clearance, double feed)
{
    StageProgram out;
    const double reach = stockRadius + clearance;
    // Where the tool stands, X Y Z A, and which of them a block has placed.
    double at[4] = {0, 0, 0, 0};
    bool seen[4] = {false, false, false, false};
    bool afterFeed = false;
    for (const StageProgram::Line &line : program.lines()) {
        if (!line.motion) {
            out.addLine(line);
            continue;
        }
        const StageBlock &m = line.block;
        const bool moves = m.named[0] || m.named[1] || m.named[2] || m.named[3];
        const bool known = seen[0] && seen[1] && seen[2] && seen[3];
        bool mended = false;
        if (moves && known && m.rapid && !m.feed) {
            double to[4];
            for (std::size_t k = 0; k < 4; ++k)
                to[k] = m.named[k] ? m.values[k] : at[k];
            const double x = at[0], y = at[1], z = at[2], a = at[3];
            const double tx = to[0], ty = to[1], tz = to[2], ta = to[3];
            const bool alongAxis = tx == x && ty == y && ta == a;
            // Straight up the tool's axis off a feed move the tool sweeps only room its body
            // held.
            const bool liftOffCut = afterFeed && alongAxis && tz >= z;
            // Sampled in the machine's axes, as the move runs: the deepest the tool's end goes.
            const int samples = std::max(
                1, int(std::ceil(std::hypot(tx - x, ty - y, tz - z) / 0.05)));
            double deepest = endFromAxis(y, z, toolRadius);
            for (int i = 1; i <= samples; ++i) {
                const double t = double(i) / samples;
                deepest = std::min(deepest,
                                   endFromAxis(y + t * (ty - y), z + t * (tz - z), toolRadius));
            }
            if (!liftOffCut && deepest < reach) {
                const double side = std::clamp(0.0, ty - toolRadius, ty + toolRadius);
                const double enters =
                    std::fabs(side) < reach ? std::sqrt(reach * reach - side * side) : -1.0;
                if (alongAxis && tz < z && enters > tz && enters < z) {
                    // A way down: rapid to the stock, then feed.
                    out.addBlock(zOnly(true, enters));
                    StageBlock down = zOnly(false, tz);
                    down.feed = feed;
                    out.addBlock(down);
                } else {
                    StageBlock fed = m;
                    fed.rapid = false;
                    fed.feed = feed;
                    out.addBlock(fed);
                }
                mended = true;
            }
        }
        if (!mended)
            out.addLine(line);
        if (moves) {
            afterFeed = !m.rapid || mended;
            for (std::size_t k = 0; k < 4; ++k)
                if (m.named[k]) {
                    at[k] = m.values[k];
                    seen[k] = true;
                }
        }
    }
    return out;
}

} // namespace fouraxis
