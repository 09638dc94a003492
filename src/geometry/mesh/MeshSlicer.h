#pragma once

#include "../Box3.h"
#include "MeshData.h"
#include "PlaneSlicing.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <vector>

class JobContext;

// A triangle mesh to slice and where it stands: positions times world give
// world coordinates. The mesh is not owned and must outlive the slicing call.
struct SliceMesh
{
    const MeshData *mesh = nullptr;
    glm::mat4 world{1.0f};
    // StepSolidKind marks a face-numbered STEP solid (faceIds per position).
    int kind = 0;
};

constexpr int StepSolidKind = 1024;

// Slices meshes with planes along a direction and keeps the per-plane
// polygons and crossed triangles (in the slicing frame of that direction,
// TriangleList). Three frames occur: world; the axis frame, world times the
// inverse of the user coordinate system's world matrix (setAxisMatrix,
// identity by default); and the slicing frame. Line meshes and triangles with
// an index past the positions are left out. A zero or non-finite direction
// throws GeometryError. One slicer per job, any thread; the meshes must not
// change during a call.
//
// The slicing calls take an optional job context (not owned): they report
// progress per batch of planes and throw JobCancelled when it is cancelled,
// leaving the results of the previous call in place.
class MeshSlicer
{
public:
    // The world matrix of the user coordinate system.
    void setAxisMatrix(const glm::mat4 &axisWorld);
    // The list sliced by sliceCentres and sliceToSegmentMap; rebuilds modelBox.
    void setMeshes(std::vector<SliceMesh> meshes);
    // The single mesh sliced by addPlanePolylineMeshes and sliceAtPlanes.
    void setTargetMesh(const SliceMesh &mesh);

    const Box3 &modelBox() const { return m_modelBox; }
    const glm::vec3 &direction() const { return m_direction; }
    std::vector<std::vector<SlicePolygon>> &planePolygons() { return m_planePolygons; }
    std::vector<std::vector<SliceTriangle>> &planeTriangles() { return m_planeTriangles; }
    // The heights of the last slicing, one per entry of the two lists above.
    const std::vector<float> &planes() const { return m_planes; }

    // The centre of each plane's cut (1 mm layers along direction), in the
    // axis frame, for the planes that cut something, in ascending order.
    // Keeps the polygons, not the triangles.
    std::vector<glm::vec3> sliceCentres(const glm::vec3 &direction,
                                        JobContext *context = nullptr);
    // Slices the target mesh at even layers of about thickness (rounded to
    // the 0.004 mm grid of computeSlicePlanes).
    void addPlanePolylineMeshes(const glm::vec3 &direction, float thickness,
                                JobContext *context = nullptr);
    // Slices the target mesh at the given heights of the slicing frame.
    void sliceAtPlanes(std::vector<float> planes, const glm::vec3 &direction,
                       JobContext *context = nullptr);
    // The cut segments of the mesh list at each height, as consecutive point
    // pairs in the axis frame, keyed by the height (for direction (0, 0, 1))
    // or in general the z of the plane's first point. Planes that cut nothing
    // give no key. Heights may come in any order.
    std::map<float, std::vector<glm::vec3>> sliceToSegmentMap(std::vector<float> planes,
                                                              const glm::vec3 &direction,
                                                              JobContext *context = nullptr);

private:
    std::vector<glm::vec3> triangles(const std::vector<SliceMesh> &meshes, bool axisFrame,
                                     Box3 *axisBox, const glm::vec3 &direction) const;
    void slice(const std::vector<glm::vec3> &triangles, std::vector<float> planes, float spacing,
               bool keepTriangles, const glm::vec3 &direction, JobContext *context);

    Box3 m_modelBox;
    std::vector<SliceMesh> m_meshes;
    SliceMesh m_target;
    glm::mat4 m_axisWorld{1.0f};
    glm::mat4 m_axisInverse{1.0f};
    std::vector<std::vector<SlicePolygon>> m_planePolygons;
    std::vector<std::vector<SliceTriangle>> m_planeTriangles;
    std::vector<float> m_planes;
    glm::vec3 m_direction{1.0f, 0.0f, 0.0f};
};
