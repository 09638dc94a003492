#pragma once

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <vector>

// Axis-aligned box in single precision, in the units of its points
// (millimetres in scene space). Empty when min > max on any axis; every
// constructor and makeEmpty give the canonical empty box min (1, 1, 1),
// max (-1, -1, -1). A single point (min == max) is not empty.
struct Box3
{
    glm::vec3 min{1.0f, 1.0f, 1.0f};
    glm::vec3 max{-1.0f, -1.0f, -1.0f};

    static Box3 makeEmpty() { return Box3{}; }
    static Box3 fromPoints(const glm::vec3 &a, const glm::vec3 &b);
    static Box3 copy(const Box3 &other);

    // Inline: both run once per vertex over whole meshes.
    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    bool containsPoint(const glm::vec3 &p) const;
    bool containsPointXY(const glm::vec3 &p) const;
    void expandByPoint(const glm::vec3 &p)
    {
        if (isEmpty()) {
            min = p;
            max = p;
            return;
        }
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // The same as expanding by each point in turn, without testing for emptiness per point.
    void expandByPoints(const glm::vec3 *points, std::size_t count);
    void unionWith(const Box3 &other);
    glm::vec3 center() const;
    glm::vec3 size() const;
    // The eight corners plus offset: the bottom face (min.z) counter-clockwise
    // from min, then the top face in the same order.
    std::vector<glm::vec3> corners(const glm::vec3 &offset = glm::vec3(0.0f)) const;
    // 0 other lies inside, 1 they overlap (touching included), 2 disjoint or
    // either empty. z is compared with a tolerance of 1e-6, x and y exactly.
    int relation(const Box3 &other) const;
    // Every min and max within (extent of both on the axis) / 2 * tolerance.
    bool nearlyEqual(const Box3 &other, float tolerance) const;
    // Multiplies both corners per axis; a negative factor mirrors the box.
    void scale(const glm::vec3 &s);
    Box3 intersection(const Box3 &other) const;
    void translate(const glm::vec3 &d);
};

// The box of the eight corners moved by m, so a turned or mirrored frame still gives
// min <= max; an empty box stays empty.
Box3 transformedBox(const Box3 &box, const glm::mat4 &m);

// Origin and unit direction (the direction is divided by its length).
struct Ray
{
    Ray() = default;
    Ray(const glm::vec3 &origin, const glm::vec3 &direction);

    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};
