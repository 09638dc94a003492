/*
 * Turns closed contours into flat, coloured triangle lists. The contours go through one even-odd
 * union whose region tree is split into islands, an outer ring with its holes; each island is
 * wound consistently, triangulated and coloured by its depth. The signed area decides the winding,
 * while the point test stands apart and takes no part in the build.
 */
#include "FilledRegions.h"

#include "internal/PolygonTreeGroups.h"

#include "../ToolpathError.h"
#include "../core/EarClipping.h"

#include <geometry/Clipper.h>

#include <algorithm>

namespace toolpath {

namespace {

using Ring = std::vector<glm::dvec2>;

} // namespace

bool pointInPolygon(const glm::dvec2 &point, const std::vector<glm::dvec2> &ring)
{
    bool inside = false;
    const std::size_t n = ring.size();
    // For an empty ring n - 1 wraps round, but the loop then makes no pass, so ring[j] is not
    // read.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const glm::dvec2 &pi = ring[i];
        const glm::dvec2 &pj = ring[j];
        // The 1e-12 keeps a horizontal edge from dividing by zero; such an edge never counts.
        if ((point.y < pi.y) != (point.y < pj.y) &&
            point.x < (pj.x - pi.x) * (point.y - pi.y) / (pj.y - pi.y + 1e-12) + pi.x)
            inside = !inside;
    }
    return inside;
}

// The sign carries the winding: (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1, the reverse
// order -1. A repeated closing point adds nothing to the sum.
double polygonArea(const std::vector<glm::dvec2> &ring)
{
    const std::size_t n = ring.size();
    if (n < 3)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::dvec2 &a = ring[i];
        const glm::dvec2 &b = ring[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

std::vector<FilledRegion> buildFilledRegions(const std::vector<std::vector<glm::vec3>> &contours,
                                             int precision, int parityModulus)
{
    if (parityModulus < 1)
        throw ToolpathError("buildFilledRegions: the parity modulus must be at least 1");
    std::vector<FilledRegion> regions;
    Clip::PathsD paths;
    for (const std::vector<glm::vec3> &contour : contours) {
        if (contour.size() <= 2)
            continue;
        Clip::PathD path;
        path.reserve(contour.size());
        for (const glm::vec3 &p : contour)
            path.push_back({p.x, p.y});
        paths.push_back(std::move(path));
    }
    if (paths.empty())
        return regions;

    Clip::ClipperD clipper(precision);
    clipper.AddSubject(paths);
    Clip::PolyTreeD tree;
    if (!clipper.Execute(Clip::ClipType::Union, Clip::FillRule::EvenOdd, tree))
        return regions;
    std::vector<PolygonGroup> islands = groupPolygonTree(tree);

    EarTriangulator triangulator;
    for (PolygonGroup &entry : islands) {
        std::vector<Ring> &island = entry.polygons;
        // The winding is settled before triangulating, because the indices refer to the points in
        // their final order.
        if (polygonArea(island[0]) < 0.0)
            std::reverse(island[0].begin(), island[0].end());
        for (std::size_t k = 1; k < island.size(); ++k) {
            if (polygonArea(island[k]) > 0.0)
                std::reverse(island[k].begin(), island[k].end());
        }
        triangulator.triangulate(island);
        if (triangulator.indices().empty())
            continue;

        FilledRegion region;
        region.indices = triangulator.indices();
        // Rings are laid end to end in the order they were triangulated, so the indices need no
        // offset.
        for (const Ring &ring : island) {
            for (const glm::dvec2 &p : ring)
                region.positions.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y),
                                              0.0f);
        }
        // The depth counts the contours around the island's filled part. A test point such as
        // the outer ring's centre may fall into a hole and count one contour too many.
        region.odd = entry.level % static_cast<unsigned>(parityModulus) == 1;
        // With modulus 2, levels 1 and 3 are both odd; with 4, level 3 leaves 3 and takes the even
        // colour; with 1 no island is odd.
        region.colour = region.odd ? kFilledRegionOddColour : kFilledRegionEvenColour;
        regions.push_back(std::move(region));
    }
    return regions;
}

} // namespace toolpath
