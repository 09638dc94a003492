#pragma once

#include "../../SplitBvh.h"
#include "StepFaceRecord.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <vector>

class JobContext;

// Moeller-Trumbore in single precision; edges and corners hit. t is written
// when the ray meets the triangle's plane inside it; the result is t > 0
// (rayTriangleIntersect) or t > 1e-5 (rayTriangleIntersectEps). A ray within
// 1e-7 of parallel misses.
bool rayTriangleIntersect(const glm::vec3 &origin, const glm::vec3 &direction, const glm::vec3 &p0,
                          const glm::vec3 &p1, const glm::vec3 &p2, float &t);
bool rayTriangleIntersectEps(const glm::vec3 &origin, const glm::vec3 &direction,
                             const glm::vec3 &p0, const glm::vec3 &p1, const glm::vec3 &p2,
                             float &t);

// The mean facing of a record: its normals' sum, else its area-weighted
// triangle normals, else (0, 0, 1).
glm::vec3 faceNormal(const StepFaceRecord &record);
// Highest and lowest z of all points of all records.
float facesMaxZ(const std::vector<StepFaceRecord> &faces);
float facesMinZ(const std::vector<StepFaceRecord> &faces);
// The highest z of the faces facing down more than limit (faceNormal z <
// limit), or the lowest z of all when none does.
float overhangTopZ(const std::vector<StepFaceRecord> &faces, float limit);

// The triangles of a face list (or of some of its faces) for ray queries,
// with the measures of each face. Rays go through a bounding-volume
// hierarchy, or test every triangle when built bruteForce (the reference the
// tests and benchmarks hold the hierarchy to); both give the same answers.
// Refers to faces, which must outlive it unchanged. Any thread once built.
class StepFaceRays
{
public:
    // subset: the face numbers to take, all when null.
    explicit StepFaceRays(const std::vector<StepFaceRecord> &faces,
                          const std::vector<std::int32_t> *subset = nullptr,
                          bool bruteForce = false);

    struct Hit
    {
        std::int32_t face = -1;
        float t = 0.0f;
    };
    // Which triangles a query may take: face number and corners.
    using Filter = std::function<bool(std::int32_t, const glm::vec3 *)>;

    // The nearest hit with t <= tMax (rayTriangleIntersectEps when eps is
    // set, else rayTriangleIntersect); on equal t the earlier face and
    // triangle. face -1 for no hit.
    Hit nearest(const glm::vec3 &origin, const glm::vec3 &direction, float tMax, bool eps,
                const Filter &filter = Filter()) const;
    // The number of triangles rayTriangleIntersect hits, any t > 0.
    int countHits(const glm::vec3 &origin, const glm::vec3 &direction) const;

    const std::vector<StepFaceRecord> &faces() const { return m_faces; }
    const glm::vec3 &normal(std::int32_t face) const { return m_normals[face]; }
    float minZ(std::int32_t face) const { return m_minZ[face]; }
    float maxZ(std::int32_t face) const { return m_maxZ[face]; }
    bool bruteForce() const { return m_bruteForce; }

private:
    struct Triangle
    {
        glm::vec3 p[3];
        std::int32_t face;
    };
    void visit(const glm::vec3 &origin, const glm::vec3 &direction, float tMax,
               const std::function<void(const Triangle &)> &each) const;

    const std::vector<StepFaceRecord> &m_faces;
    std::vector<glm::vec3> m_normals;
    std::vector<float> m_minZ, m_maxZ;
    std::vector<Triangle> m_triangles;
    SplitBvh m_bvh;
    bool m_bruteForce;
};

// The face-list form of the nearest hit with t > 1e-5, testing every
// triangle; face -1 and false for none.
bool castRayAtFaces(const glm::vec3 &origin, const glm::vec3 &direction,
                    const std::vector<StepFaceRecord> &faces, std::int32_t &face);

// Seen from above (below): a vertical ray from topZ + 10 down (bottomZ - 10
// up) through the centroid of one of the face's triangles meets this face
// first. Triangle centroids lie on the face, where its mean point need not
// (a washer's lies in its hole).
bool isVisibleFromAbove(std::int32_t face, const StepFaceRays &rays, float topZ);
bool isVisibleFromBelow(std::int32_t face, const StepFaceRays &rays, float bottomZ);
// Walled in: from the face's triangle centroids, 0.01 mm up, at least 3 of 8
// horizontal rays meet a steep face (|normal z| < 0.7) other than this one
// first; true when such triangles hold more than half the face's area.
bool isEnclosedByWalls(std::int32_t face, const StepFaceRays &rays);

// The steep selected faces (walls) of a face list, indexed for the question
// whether a boundary edge already has a wall under it.
class StepWallIndex
{
public:
    // faces: the rays of the whole list; walls: face numbers, ascending.
    StepWallIndex(const StepFaceRays &faces, std::vector<std::int32_t> walls,
                  bool bruteForce = false);

    const StepFaceRays &faces() const { return m_all; }
    const std::vector<std::int32_t> &walls() const { return m_walls; }
    // The walls whose StepFaceRecord::liesAlongSegment (a, b, r) holds, each
    // tested by the index's candidates only.
    std::vector<std::int32_t> wallsAlongSegment(const glm::vec3 &a, const glm::vec3 &b,
                                                float r) const;
    const StepFaceRays &wallRays() const { return m_wallRays; }

private:
    const StepFaceRays &m_all;
    std::vector<std::int32_t> m_walls;
    StepFaceRays m_wallRays;
    bool m_bruteForce;
    // Plan-view points (z = 0) of the walls and their triangle centroids.
    struct PlanPoint
    {
        glm::vec2 p;
        std::int32_t wall;
    };
    std::vector<PlanPoint> m_points, m_centroids;
    SplitBvh m_pointBvh, m_centroidBvh;
};

// True when the boundary edge p0-p1 has a wall under it: it lies within tol
// of bottomZ; or a wall spanning its height lies along it in plan view
// (within max(0.1, 2 tol)); or its owner face is such a wall; or two of three
// downward rays from tol below its top meet a wall other than the owner
// above bottomZ + tol.
bool isEdgeSupported(const glm::vec3 &p0, const glm::vec3 &p1, const StepWallIndex &walls,
                     std::int32_t owner, float bottomZ, float tol);
