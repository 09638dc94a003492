#pragma once

#include <limits>
#include <vector>

// Double-precision records of the outer-shell height field, in millimetres: points and vectors
// in homogeneous form, triangles, axis-aligned boxes, triangle meshes, and the line and plane
// that give a triangle's height above a point. The homogeneous w is fixed by the kind (1 for a
// point, 0 for a vector) and so not stored: a model's triangles are held a million at a time.
// Plain values, any thread.
namespace OuterShell {

struct VVector_T
{
    static constexpr double w = 0.0;
    double x = 0.0, y = 0.0, z = 0.0;

    VVector_T() = default;
    VVector_T(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}

    double squaredLength() const { return x * x + y * y + z * z; }
    // Each component divided by the length; a zero vector gives NaN components.
    VVector_T normalized() const;
};

struct VPoint_T
{
    static constexpr double w = 1.0;
    double x = 0.0, y = 0.0, z = 0.0;

    VPoint_T() = default;
    VPoint_T(double px, double py, double pz) : x(px), y(py), z(pz) {}
};

// From b to a.
inline VVector_T operator-(const VPoint_T &a, const VPoint_T &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline VPoint_T operator+(const VPoint_T &p, const VVector_T &v)
{
    return {p.x + v.x, p.y + v.y, p.z + v.z};
}
inline VVector_T operator*(const VVector_T &v, double s)
{
    return {v.x * s, v.y * s, v.z * s};
}
inline double dot(const VVector_T &a, const VVector_T &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline VVector_T cross(const VVector_T &a, const VVector_T &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double squaredDistance(const VPoint_T &a, const VPoint_T &b)
{
    return (a - b).squaredLength();
}

// Three corners and a normal, stored as given; the corner order gives the facing.
struct VTriangle_T
{
    VPoint_T p0, p1, p2;
    VVector_T normal;

    VTriangle_T() = default;
    VTriangle_T(const VPoint_T &a, const VPoint_T &b, const VPoint_T &c, const VVector_T &n)
        : p0(a), p1(b), p2(c), normal(n)
    {
    }

    // normalised (p1 - p0) x (p2 - p1), stored and returned: positive z for corners running
    // counter-clockwise seen from above.
    VVector_T computeNormal();
};

// Empty: every minimum +inf and every maximum -inf, so folding in a point gives its box.
struct BoundingBox
{
    double xmin = std::numeric_limits<double>::infinity();
    double xmax = -std::numeric_limits<double>::infinity();
    double ymin = std::numeric_limits<double>::infinity();
    double ymax = -std::numeric_limits<double>::infinity();
    double zmin = std::numeric_limits<double>::infinity();
    double zmax = -std::numeric_limits<double>::infinity();

    double height() const { return zmax - zmin; }
    void merge(const BoundingBox &other);
    void fold(const VPoint_T &p);
    void fold(const VTriangle_T &t);
    bool isEmpty() const { return !(xmin <= xmax && ymin <= ymax && zmin <= zmax); }
};

struct VMesh_T
{
    std::vector<VTriangle_T> triangles;
    // As current as the last computeBoundingBox.
    BoundingBox box;

    BoundingBox computeBoundingBox();
};

// The direction is normalised when the line is built.
struct VLine_T
{
    VPoint_T point;
    VVector_T direction;

    VLine_T() = default;
    VLine_T(const VPoint_T &p, const VVector_T &d) : point(p), direction(d.normalized()) {}
};

// The normal is normalised when the plane is built.
struct VPlane_T
{
    VPoint_T point;
    VVector_T normal;

    VPlane_T() = default;
    VPlane_T(const VPoint_T &p, const VVector_T &n) : point(p), normal(n.normalized()) {}
};

struct LinePlaneHit
{
    bool found = false;
    VPoint_T point;
};

// Not found only when the line is exactly parallel to the plane (a NaN dot product counts as
// not parallel).
LinePlaneHit intersectLinePlane(const VLine_T &line, const VPlane_T &plane);

double degToRad(double degrees);

} // namespace OuterShell
