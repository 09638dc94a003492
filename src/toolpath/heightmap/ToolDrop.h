#pragma once

// The tool as exact shapes turned about its axis, and the drop-cutter that lowers it onto the
// part's hierarchy: the highest tip at which the tool touches any facet, edge or vertex within
// its reach. A knife map only samples the tool along rays a cell apart and can let it sink past
// a wall's top edge between two rays; the exact contact never cuts into the part.

#include <compute/bvh/Bvh.h>

#include <glm/vec3.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fbvh {

class KnifeHeightMap;

// One convex piece of a tool: a flat bottom of radius `core`, then out to `reach` a quarter
// torus of radius `corner` (a ball when core is 0) or a cone rising `slope` per millimetre;
// all of it `lift` above the tool's tip.
struct ToolPiece
{
    enum Kind
    {
        Flat,
        Torus,
        Cone,
    };
    Kind kind = Flat;
    double core = 0.0;
    double corner = 0.0;
    double slope = 0.0;
    double reach = 0.0;
    double lift = 0.0;

    // Height of the cutting surface above the tip at distance r (at most reach) from the axis.
    double height(double r) const
    {
        if (r <= core || kind == Flat)
            return lift;
        if (kind == Cone)
            return lift + slope * (r - core);
        const double d = r - core < corner ? r - core : corner;
        const double rest = corner * corner - d * d;
        return lift + corner - (rest > 0.0 ? std::sqrt(rest) : 0.0);
    }
};

// The tool is the union of its pieces; a drop answers allowance above their contact.
struct ToolShape
{
    std::vector<ToolPiece> pieces;
    double allowance = 0.0;
    // False for a stand-in read off a knife map of no known tool: never lower than the
    // sampled tool, so it may rest a little high but never cuts.
    bool exact = false;

    bool empty() const { return pieces.empty(); }
    double reach() const;
    // The lowest height any piece has at distance r; above every height beyond the reach.
    double lowestHeight(double r) const
    {
        double h = INFINITY;
        for (const ToolPiece &p : pieces)
            if (r <= p.reach) {
                const double ph = p.height(r);
                h = ph < h ? ph : h;
            }
        return h;
    }
};

// The shape of a knife map profile (the knife map builder's arguments), or an empty shape when
// the arguments describe no tool the map can hold whole (an unknown profile, a map narrower
// than the tool, a cone of no usable angle).
ToolShape knifeProfileShape(std::int32_t profile, float width, float depth, float angleDegrees,
                            float allowance, float tipRadius, float taperHeight);
// A flat end rounded at its rim by cornerRadius; a ball when that is the radius.
ToolShape bullNoseShape(float radius, float cornerRadius, float allowance);
// A stand-in for any knife map, cells cellSize apart about its centre: between the distances
// of its cells the tool counts as reaching down to the lowest cell at or outside that
// distance, and it reaches out to its nearest cell outside the tool.
ToolShape sampledKnifeShape(const KnifeHeightMap &map, float cellSize, float knifeMaxHeight);

// A triangle in double precision, for the contact.
struct DropTriangle
{
    glm::dvec3 a{0.0};
    glm::dvec3 b{0.0};
    glm::dvec3 c{0.0};
};

// The highest tip over (x, y) at which the piece touches the triangle, or -infinity when no
// point of it lies within the piece's reach. With a height already reached, any answer not
// above it may stand for the contact.
double pieceContact(const ToolPiece &piece, const DropTriangle &t, double x, double y,
                    double reached = -INFINITY);

// out[i]: the tip height at which the tool over query i's origin (x and y) touches the part,
// plus the allowance; noContact where nothing lies within its reach. Parallel over the queries
// on threads of its own, so any thread may call it; the hierarchy is only read.
void dropToolOnto(const simulation::BVHImp::BVH &part, const ToolShape &tool,
                  const std::vector<simulation::BVHImp::RayInput> &queries, float noContact,
                  std::vector<float> &out);

} // namespace fbvh
