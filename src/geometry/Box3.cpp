#include "Box3.h"

#include <algorithm>
#include <cmath>

Box3 Box3::fromPoints(const glm::vec3 &a, const glm::vec3 &b)
{
    Box3 box;
    box.expandByPoint(a);
    box.expandByPoint(b);
    return box;
}

void Box3::makeEmpty()
{
    min = glm::vec3(1.0f);
    max = glm::vec3(-1.0f);
}

void Box3::copy(const Box3 &other)
{
    makeEmpty();
    if (!other.isEmpty()) {
        expandByPoint(other.min);
        expandByPoint(other.max);
    }
}

bool Box3::isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }

bool Box3::containsPoint(const glm::vec3 &p) const
{
    return !isEmpty() && containsPointXY(p) && min.z <= p.z && p.z <= max.z;
}

bool Box3::containsPointXY(const glm::vec3 &p) const
{
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

void Box3::expandByPoint(const glm::vec3 &p)
{
    if (isEmpty()) {
        min = p;
        max = p;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], p[i]);
        max[i] = std::max(max[i], p[i]);
    }
}

void Box3::unionWith(const Box3 &other)
{
    if (other.isEmpty())
        return;
    if (isEmpty()) {
        copy(other);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], other.min[i]);
        max[i] = std::max(max[i], other.max[i]);
    }
}

glm::vec3 Box3::center() const
{
    if (isEmpty())
        return glm::vec3(0.0f);
    return min + (max - min) * 0.5f;
}

glm::vec3 Box3::size() const
{
    if (isEmpty())
        return glm::vec3(0.0f);
    return max - min;
}

std::vector<glm::vec3> Box3::corners(const glm::vec3 &offset) const
{
    return {glm::vec3(min.x, min.y, min.z) + offset, glm::vec3(min.x, max.y, min.z) + offset,
            glm::vec3(max.x, max.y, min.z) + offset, glm::vec3(max.x, min.y, min.z) + offset,
            glm::vec3(min.x, min.y, max.z) + offset, glm::vec3(min.x, max.y, max.z) + offset,
            glm::vec3(max.x, max.y, max.z) + offset, glm::vec3(max.x, min.y, max.z) + offset};
}

int Box3::relation(const Box3 &other) const
{
    constexpr float zTolerance = 1e-6f;
    if (isEmpty() || other.isEmpty())
        return 2;
    if (other.min.x > max.x || min.x > other.max.x || other.min.y > max.y ||
        min.y > other.max.y || other.min.z - zTolerance > max.z ||
        min.z - zTolerance > other.max.z)
        return 2;
    if (other.min.x >= min.x && max.x >= other.max.x && other.min.y >= min.y &&
        max.y >= other.max.y && other.min.z >= min.z - zTolerance &&
        max.z >= other.max.z - zTolerance)
        return 0;
    return 1;
}

bool Box3::nearlyEqual(const Box3 &other, float tolerance) const
{
    if (isEmpty() || other.isEmpty())
        return false;
    for (int i = 0; i < 3; ++i) {
        const float allowance = ((max[i] - min[i]) + (other.max[i] - other.min[i])) * 0.5f *
                                tolerance;
        if (std::fabs(min[i] - other.min[i]) > allowance ||
            std::fabs(max[i] - other.max[i]) > allowance)
            return false;
    }
    return true;
}

void Box3::scale(const glm::vec3 &s)
{
    for (int i = 0; i < 3; ++i) {
        const float a = min[i] * s[i];
        const float b = max[i] * s[i];
        min[i] = std::min(a, b);
        max[i] = std::max(a, b);
    }
}

Box3 Box3::intersection(const Box3 &other) const
{
    Box3 out;
    if (isEmpty() || other.isEmpty())
        return out;
    for (int i = 0; i < 3; ++i)
        if (other.min[i] > max[i] || other.max[i] < min[i])
            return out;
    out.expandByPoint(glm::vec3(std::min(max.x, other.max.x), std::min(max.y, other.max.y),
                                std::min(max.z, other.max.z)));
    out.expandByPoint(glm::vec3(std::max(min.x, other.min.x), std::max(min.y, other.min.y),
                                std::max(min.z, other.min.z)));
    return out;
}

void Box3::translate(const glm::vec3 &d)
{
    if (isEmpty())
        return;
    min += d;
    max += d;
}
