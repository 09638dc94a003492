/*
 * Turns the face records stored on a mesh into the slicer's WorkFace list in the work frame, or
 * hands over to facesFromTriangles when the mesh lacks what that takes. The records pass through
 * one shared transform, get bounds from the mesh's vertices and are then grouped into holes, so
 * the final loop can filter and copy finished values.
 */
#include "AreaSlicer.h"

#include "internal/SlicerMeshes.h"

#include <geometry/features/UcsFaceRecords.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

std::vector<WorkFace> AreaSlicer::facesFromRecords(const Mesh &mesh, const glm::mat4 &toWork)
{
    if (mesh.kind != MeshKind::FaceSelectable || !mesh.geometry || mesh.faceRecords.empty() ||
        mesh.faceAdjacency.empty())
        return facesFromTriangles(mesh, toWork);
    features::UcsTransform t;
    t.modelToUcs = toWork * mesh.worldMatrix;
    t.ucsToModel = glm::inverse(t.modelToUcs);
    // The zero w drops the translation: an axis is a direction, so moving the model must not
    // change it.
    t.toolAxis = features::normalizeOr(glm::vec3(t.ucsToModel * glm::vec4(0, 0, 1, 0)),
                                       glm::vec3(0.0f, 0.0f, 1.0f));
    std::vector<FaceRecord> work = features::transformFaceRecords(t, mesh.faceRecords);
    features::computeUcsFaceBounds(mesh.geometry->position.values, mesh.geometry->face_id.values,
                                   t.modelToUcs, work);
    // Holes along the work frame's z, as the tool meets them.
    features::groupCoaxialHoles(mesh.faceRecords, mesh.faceAdjacency, work);
    std::vector<WorkFace> faces;
    faces.reserve(work.size());
    for (const FaceRecord &r : work) {
        // A face without triangles has nothing to offer the slicer.
        if (r.faceId <= 0 || !r.boxValid)
            continue;
        WorkFace f;
        f.id = r.faceId;
        f.surfaceKind = r.surfaceKind == SurfaceKind::Plane ? 0u : 1u;
        f.direction = features::normalizeOr(r.axis, glm::vec3(0.0f));
        f.referencePoint = r.centroid;
        f.lowZ = r.zMin;
        f.highZ = r.zMax;
        f.hole = r.isHoleFace;
        // Faces outside a hole carry -1, so no group number can be mistaken for theirs.
        f.holeNumber = r.isHoleFace ? r.holeGroup : -1;
        faces.push_back(f);
    }
    return faces;
}
