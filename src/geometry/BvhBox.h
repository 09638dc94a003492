#pragma once

#include <glm/vec3.hpp>

// Axis-aligned box of the triangle hierarchies: one per triangle, reference,
// bin and node, so it stays six plain floats that arrays hold densely. The
// operations do no emptiness test: a hierarchy starts its boxes at
// makeEmpty() and the first grow step fixes them. Any thread.
struct BvhBox
{
    glm::vec3 min{3.4028235e38f};
    glm::vec3 max{-3.4028235e38f};

    // Largest float as the minimum, its negation as the maximum.
    static BvhBox makeEmpty() { return BvhBox{}; }
    static BvhBox fromPoints(const glm::vec3 &p, const glm::vec3 &q);

    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 extent() const { return max - min; }
    // A NaN coordinate changes nothing.
    // Written out in the form of std::min and std::max (b < a ? b : a), which compiles to
    // min and max instructions with the same answer for a NaN: the hierarchy builds call these
    // for every bin of every node.
    void expandToPoint(const glm::vec3 &p)
    {
        min.x = p.x < min.x ? p.x : min.x;
        min.y = p.y < min.y ? p.y : min.y;
        min.z = p.z < min.z ? p.z : min.z;
        max.x = p.x > max.x ? p.x : max.x;
        max.y = p.y > max.y ? p.y : max.y;
        max.z = p.z > max.z ? p.z : max.z;
    }
    void expandToBox(const BvhBox &b)
    {
        min.x = b.min.x < min.x ? b.min.x : min.x;
        min.y = b.min.y < min.y ? b.min.y : min.y;
        min.z = b.min.z < min.z ? b.min.z : min.z;
        max.x = b.max.x > max.x ? b.max.x : max.x;
        max.y = b.max.y > max.y ? b.max.y : max.y;
        max.z = b.max.z > max.z ? b.max.z : max.z;
    }
    float surfaceArea() const
    {
        const glm::vec3 e = extent();
        return 2.0f * (e.x * e.y + e.y * e.z + e.z * e.x);
    }

    static BvhBox unionOf(const BvhBox &a, const BvhBox &b);
    // Per axis the overlap of the two ranges, or the gap between them when
    // they do not meet; never inverted.
    static BvhBox overlapOrGap(const BvhBox &a, const BvhBox &b);
    // Inverted on the axes where the boxes are disjoint.
    static BvhBox intersection(const BvhBox &a, const BvhBox &b);

    // Faces included.
    bool containsPoint(const glm::vec3 &p) const;
    bool containsSegment(const glm::vec3 &p, const glm::vec3 &q) const;
    // Touching boxes overlap.
    static bool overlaps(const BvhBox &a, const BvhBox &b);
};

// Each coordinate to the nearest multiple of 2h (halves away from zero),
// computed in double. A spacing that is not a positive finite number leaves
// p as it is.
glm::vec3 snapToGrid(const glm::vec3 &p, float h);
// v to the nearest lattice value (k * count + offset) * step, k = v /
// (count * step) rounded halves away from zero, computed in double; v as it
// is when count * step is not a positive finite number.
float snapToLattice(float v, float step, int count, int offset);

// A two-dimensional range in double grown by float points.
struct Range2d
{
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
};
// Per axis the maximum moves up to p, or else the minimum down to it: a range
// that starts inverted is not a safe start.
void growRange2d(Range2d &range, const glm::vec3 &p);
