/*
 * Builds the scene meshes of a STEP solid from the two records of a read. buildStepModel makes a
 * root without geometry and hangs a face mesh and a line mesh under it, each when its record has
 * positions, then empties the records. The face numbers stored per vertex, the face records and
 * the neighbour lists follow the same face order, so they must stay together. stepFailureText
 * gives the user's wording for a read that failed.
 */
#include "StepModel.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/MatcapMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/StepBoundaryMaterial.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

Mesh *buildStepModel(const std::string &name, StepMeshData &faces, StepMeshData &edges)
{
    // The unique_ptr holds the root until release() hands it to the caller, who then owns it.
    auto root = std::make_unique<Mesh>(std::string(), nullptr, MeshKind::Ordinary);
    root->kind = MeshKind::FaceSelectable;
    root->pickChildren = true;
    root->name = name;
    if (!faces.positions.empty()) {
        auto *geometry = new Geometry;
        geometry->position.setData(faces.positions);
        geometry->normal.setData(faces.normals);
        geometry->uv.setData(faces.uvs);
        geometry->indices.setData(faces.indices);
        geometry->face_id.setData(faces.faceIds);
        auto *mesh = new Mesh(geometry, new MatcapMaterial, MeshKind::Ordinary);
        mesh->kind = MeshKind::FaceSelectable;
        mesh->name = "Faces";
        // The highest number on a vertex, not the count of distinct numbers: ids 1, 1, 1, 3, 3, 3
        // give 3, so face 3 stays in range though face 2 has no triangles.
        int highest = 0;
        for (const float id : faces.faceIds)
            highest = std::max(highest, static_cast<int>(std::floor(id)));
        mesh->faceCount = highest;
        mesh->faceRecords = std::move(faces.faceRecords);
        // World-space data is rebuilt by feature recognition when it is needed.
        mesh->faceCacheValid = false;
        mesh->faceAdjacency = std::move(faces.faceAdjacency);
        root->add(mesh);
    }
    if (!edges.positions.empty()) {
        // The line mesh gets positions and indices but no normals; its draw mode makes each index
        // pair a segment.
        auto *geometry = new Geometry;
        geometry->position.setData(edges.positions);
        geometry->indices.setData(edges.indices);
        geometry->drawMode = kDrawLines;
        // Dark grey lines, the same shade as the material's own colour.
        const glm::vec3 grey = glm::vec3(38.0f, 39.0f, 38.0f) / 255.0f;
        auto *mesh = new Mesh(geometry, new StepBoundaryMaterial(grey, 1.0f), MeshKind::Ordinary);
        mesh->kind = MeshKind::IgnoresStates;
        mesh->name = "Edges";
        root->add(mesh);
    }
    // Clears what was not moved out, such as the positions, and leaves both records ready for
    // reuse.
    faces = StepMeshData();
    edges = StepMeshData();
    return root.release();
}

QString stepFailureText(StepReadFailure why)
{
    switch (why) {
    case StepReadFailure::TooLarge:
        return QCoreApplication::translate("ModelLoader", "The file is too large to import.");
    case StepReadFailure::Empty:
        return QCoreApplication::translate("ModelLoader", "The STEP file is empty.");
    case StepReadFailure::Unreadable:
        return QCoreApplication::translate("ModelLoader", "The STEP file cannot be opened.");
    case StepReadFailure::NotStep:
        return QCoreApplication::translate("ModelLoader", "The file is not a readable STEP file.");
    case StepReadFailure::NoRoots:
        return QCoreApplication::translate("ModelLoader",
                                           "The STEP file holds no shapes to import.");
    case StepReadFailure::TransferFailed:
        return QCoreApplication::translate("ModelLoader",
                                           "The shapes of the STEP file cannot be converted.");
    case StepReadFailure::NoGeometry:
        return QCoreApplication::translate("ModelLoader", "The STEP file holds no geometry.");
    case StepReadFailure::None:
        break;
    }
    return QString();
}
