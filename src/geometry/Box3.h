#pragma once

#include <glm/vec3.hpp>

#include <vector>

// Axis-aligned box in single precision. Empty when any minimum exceeds its maximum; the empty
// box is always min (1, 1, 1), max (-1, -1, -1), so growing one never keeps those sentinels.
struct Box3
{
    glm::vec3 min{1.0f, 1.0f, 1.0f};
    glm::vec3 max{-1.0f, -1.0f, -1.0f};

    static Box3 fromPoints(const glm::vec3 &a, const glm::vec3 &b);

    void makeEmpty();
    void copy(const Box3 &other);
    bool isEmpty() const;
    // Bounds inclusive; always false for an empty box.
    bool containsPoint(const glm::vec3 &p) const;
    bool containsPointXY(const glm::vec3 &p) const;
    void expandByPoint(const glm::vec3 &p);
    void unionWith(const Box3 &other);
    // (0, 0, 0) for an empty box.
    glm::vec3 center() const;
    glm::vec3 size() const;
    // The eight corners plus offset, bottom face first; no empty check.
    std::vector<glm::vec3> corners(const glm::vec3 &offset = glm::vec3(0.0f)) const;
    // 0: other lies inside, 1: they overlap or touch, 2: disjoint or either empty. z alone is
    // compared with a tolerance of 1e-6.
    int relation(const Box3 &other) const;
    // Each corner within tolerance times the mean extent of the two boxes on that axis.
    bool nearlyEqual(const Box3 &other, float tolerance) const;
    // Per-axis factors; a negative factor mirrors the box.
    void scale(const glm::vec3 &s);
    // The common box (a face when they only touch); empty when disjoint or either is empty.
    Box3 intersection(const Box3 &other) const;
    void translate(const glm::vec3 &d);
};
