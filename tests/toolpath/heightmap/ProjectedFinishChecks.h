#pragma once

// The tools and link checks of the projected emission tests: each tool as the generator's
// knife map and as the oracle's exact shape, with the tolerance its knife cells allow.

#include "DropCutterOracle.h"

#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace projectedchecks {

struct EmissionTool
{
    std::string name;
    droporacle::Tool oracle;
    std::function<void(fbvh::FBVH &)> build;
    double cell = 0.05;

    // The points rest on the tool's exact contact; the straight moves between points a cell
    // apart may still leave the surface the contact follows. A ball's contact on a smooth
    // surface moves only to second order between them.
    static double ballTolerance() { return 1e-3; }
    // A flat bottom or a bull nose touches a slope with its rim, whose contact jumps across
    // the facets' kinks: a move may pass under the contact by up to the slope times a cell
    // diagonal.
    double tolerance(double slope) const
    {
        if (oracle.cornerRadius == oracle.radius)
            return ballTolerance();
        return ballTolerance() + slope * cell * std::sqrt(2.0);
    }
};

// A bull nose of the given radius and corner, as the generator's knife map and exact shape.
inline void buildBullNoseKnife(fbvh::FBVH &generator, float radius, float corner)
{
    generator.buildBullNoseKnifeMap(2.0f * radius, corner, 0.0f);
}

inline std::vector<EmissionTool> emissionTools(float cell)
{
    return {
        {"ball", droporacle::ballTool(1.5),
         [](fbvh::FBVH &g) { g.buildKnifeMap(3.0f, 3.0f, 0.0f, 0.0f, fbvh::BallEnd, 0.0f, 10.0f); },
         cell},
        {"flat", droporacle::flatTool(1.0),
         [](fbvh::FBVH &g) { g.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, fbvh::FlatEnd, 0.0f, 10.0f); },
         cell},
        {"bull nose", droporacle::bullTool(1.5, 0.5),
         [](fbvh::FBVH &g) { buildBullNoseKnife(g, 1.5f, 0.5f); }, cell},
    };
}

// Every move the tool makes in the material (from a point whose w is under 0.1 to the next),
// sampled every 0.05 mm, cuts into the part nowhere.
inline void expectLinksClear(const droporacle::DropCutter &oracle, const droporacle::Tool &tool,
                             const std::vector<glm::vec4> &out, double tolerance)
{
    for (std::size_t k = 0; k + 1 < out.size(); ++k) {
        if (out[k].w >= 0.1f)
            continue;
        const glm::dvec3 a(out[k]), b(out[k + 1]);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const int steps = std::max(1, int(std::ceil(length / 0.05)));
        for (int s = 1; s < steps; ++s) {
            const glm::dvec3 p = a + (b - a) * (double(s) / steps);
            ASSERT_TRUE(droporacle::noGouge(oracle, tool, p, tolerance))
                << "on the move from point " << k << " (" << a.x << ", " << a.y << ", " << a.z
                << ") to (" << b.x << ", " << b.y << ", " << b.z << ")";
        }
    }
}

} // namespace projectedchecks
