/*
 * Reduces meshes to their outer shell: they are split into faces, the faces grouped into shells,
 * the outer ones selected and joined into one mesh. Each stage feeds the next, and the records of
 * a finished stage are dropped early. The context may be null; otherwise progress moves through
 * 0.1 and 0.2, selection gets the part up to 0.95, and 1.0 ends it.
 */
#include "StepOuterShell.h"

#include "step/StepFaceSplit.h"
#include "step/StepOuterFaces.h"
#include "step/StepShellGroups.h"

#include <platform/Job.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <memory>

MeshData buildStepOuterShell(const std::vector<SliceMesh> &meshes)
{
    return buildStepOuterShell(meshes, nullptr);
}

MeshData buildStepOuterShell(const std::vector<SliceMesh> &meshes, JobContext *context)
{
    std::vector<StepFaceRecord> faces;
    splitStepMeshesIntoFaces(meshes, faces, context);
    if (context)
        context->progress(0.1);
    std::vector<StepFaceRecord> grouped = groupFacesIntoShells(faces, context);
    faces.clear();
    if (context)
        context->progress(0.2);
    std::unique_ptr<JobPart> part;
    if (context)
        part = std::make_unique<JobPart>(*context, 0.2, 0.95);
    const std::vector<StepFaceRecord> selected = selectOuterShellFaces(grouped, part.get());
    grouped.clear();
    MeshData shell = buildShellMeshFromFaces(selected);
    if (context)
        context->progress(1.0);
    return shell;
}

MeshData buildShellMeshFromFaces(const std::vector<StepFaceRecord> &faces)
{
    MeshData mesh;
    std::size_t total = 0;
    for (const StepFaceRecord &f : faces)
        total += f.indices.size();
    mesh.positions.reserve(total);
    mesh.normals.reserve(total);
    mesh.indices.reserve(total);
    for (const StepFaceRecord &f : faces) {
        if (f.positions.empty() || f.indices.empty())
            continue;
        // Face indices count from the face's own first vertex. After a face with 4 positions,
        // index 2 of the next becomes 6.
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (std::size_t k = 0; k < f.positions.size(); ++k) {
            mesh.positions.push_back(f.positions[k]);
            // A missing, zero or non-finite normal becomes +z, so normals stay parallel to
            // positions.
            glm::vec3 n = k < f.normals.size() ? f.normals[k] : glm::vec3(0.0f, 0.0f, 1.0f);
            // The view and the slicer take these as unit normals.
            const float l = glm::length(n);
            n = l > 0.0f && std::isfinite(l) ? n / l : glm::vec3(0.0f, 0.0f, 1.0f);
            mesh.normals.push_back(n);
        }
        // Invalid triangles are left out but their vertices stay, which keeps the offsets right.
        for (std::size_t t = 0; t < f.triangleCount(); ++t)
            if (f.triangleValid(t))
                for (int c = 0; c < 3; ++c)
                    mesh.indices.push_back(base + f.indices[3 * t + static_cast<std::size_t>(c)]);
    }
    return mesh;
}
