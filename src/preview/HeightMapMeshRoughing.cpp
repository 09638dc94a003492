// The mesh roughing run of the relief builder: the part's height grid built from the target
// meshes' own triangles, roughed in facing layers and levels per tool. No build chooses it.

#include "HeightMapPreviewBuilder.h"
#include "internal/Log.h"
#include "internal/ReliefTargets.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/heightmap/FBVH.h>

#include <glm/matrix.hpp>

#include <stdexcept>

namespace preview {

namespace {

// The triangles of the meshes (models and face sets) in the work frame; an index past its
// positions drops its triangle.
std::vector<fbvh::BvhTriangle> workTriangles(const std::vector<Mesh *> &meshes,
                                             const glm::mat4 &toWork)
{
    // Starts empty and grows over all the meshes, so an empty mesh list, or one with nothing
    // usable, gives an empty result and no error.
    std::vector<fbvh::BvhTriangle> out;
    for (Mesh *mesh : meshes) {
        // Null entries, meshes without geometry and every kind but the two named here, line meshes
        // among them, add no triangles.
        if (!mesh || !mesh->geometry ||
            (mesh->kind != MeshKind::Ordinary && mesh->kind != MeshKind::FaceSelectable))
            continue;
        // Read right to left: local points go to the world by the mesh's own matrix, then into the
        // work frame by toWork.
        const glm::mat4 m = toWork * mesh->worldMatrix;
        const std::vector<glm::vec3> &p = mesh->geometry->position.values;
        const std::vector<std::uint32_t> &index = mesh->geometry->indices.values;
        // The bound is written as a sum so that an empty index list does not wrap below zero. An
        // incomplete last triple is left out: seven indices give triangles at k = 0 and k = 3
        // only.
        for (std::size_t k = 0; k + 2 < index.size(); k += 3) {
            if (index[k] >= p.size() || index[k + 1] >= p.size() || index[k + 2] >= p.size())
                continue;
            out.emplace_back(glm::vec3(m * glm::vec4(p[index[k]], 1.0f)),
                             glm::vec3(m * glm::vec4(p[index[k + 1]], 1.0f)),
                             glm::vec3(m * glm::vec4(p[index[k + 2]], 1.0f)));
        }
    }
    return out;
}

} // namespace

// Each region goes through the same order: load triangles, build the height grid, then run every
// tool over that grid. Without a scene or a current axis node there is no work frame, so the run
// answers done and makes nothing. It does not clear earlier previews itself; new meshes are filed
// beside those already in toolMeshIds.
std::int32_t HeightMapPreviewBuilder::runMeshRoughing(const toolpath::PathGenParams &q)
{
    if (!scene || !scene->currentAxisNode())
        return toolpath::kGenerationDone;
    if (!toolUsable(q))
        return cam::kReliefToolRefused;
    // Every additional tool is checked before the generator is set up, so a refusal here leaves no
    // preview made by the earlier tools.
    for (const toolpath::PathGenParams &u : toolRequests)
        if (!toolUsable(u))
            return cam::kReliefToolRefused;
    try {
        // No parts are handed over at this point; each region loads its own triangles below.
        setUpGenerator(q, {}, false);
        fbvh::FBVH &g = *generator;
        const glm::mat4 toWork = glm::inverse(scene->currentAxisNode()->worldMatrix);
        const std::vector<Mesh *> targets = resolveTargetMeshes();
        const std::size_t e = toolRequests.size();
        // A stage starts at 1, adds 1 for the triangles and 3 for each of the e + 1 tools. With
        // two additional tools the maximum is 12 and the last value 11.
        const auto maximum = static_cast<std::int32_t>(3 * e + 6);
        Mesh *grid = scene->findMesh("grid");
        const auto workAreaOf = [&](const std::vector<Mesh *> &meshes) {
            // The area is in world coordinates, which is why toWork is passed along whenever a
            // grid is built. Without a grid mesh only the meshes' boxes are joined to the default
            // box.
            Box3 area = grid ? grid->worldBoundingBox() : Box3();
            for (Mesh *m : meshes)
                area.unionWith(m->worldBoundingBox());
            return area;
        };
        // Every tool over the grid built last; the main tool's own flag only when it is alone.
        const auto tools = [&] {
            toolIndex = 0;
            applyMainSettings(q);
            // The main request's side allowance serves every tool's map, doubled because it counts
            // on both sides: 0.3 gives 0.6.
            buildToolMap(q, 2.0f * q.sideAllowance);
            step(1);
            roughPassesAndMesh(q, e == 0);
            for (std::size_t i = 0; i < e; ++i) {
                toolIndex = static_cast<std::int32_t>(i + 1);
                applyAdditionalSettings(toolRequests[i]);
                buildToolMap(toolRequests[i], 2.0f * q.sideAllowance);
                step(1);
                roughPassesAndMesh(toolRequests[i], true);
            }
        };
        // Bounding 1 takes all targets as one region, 2 makes one region per line mesh, 0 one per
        // target. Another value makes nothing and still answers done.
        switch (q.bounding) {
        case 1: {
            stage(QStringLiteral("1/1"), maximum, 1);
            g.loadTriangles(workTriangles(targets, toWork));
            step(1);
            std::vector<Box3> boxes;
            for (Mesh *m : targets)
                boxes.push_back(m->worldBoundingBox());
            g.buildPartGrid(workAreaOf(targets), boxes, toWork);
            tools();
            break;
        }
        case 2: {
            preview::splitVectorBoundedTargets(targets, vectorMeshes, modelMeshes);
            int k = 0;
            for (Mesh *v : vectorMeshes) {
                // A line that gives no boundary is skipped before k is counted: with three lines
                // and the first unusable, the stages read 1/3 and 2/3.
                if (!setBoundaryFromLineMesh(v))
                    continue;
                stage(QStringLiteral("%1/%2").arg(++k).arg(vectorMeshes.size()), maximum, 1);
                g.loadTriangles(workTriangles(modelMeshes, toWork));
                step(1);
                std::vector<Box3> boxes;
                for (Mesh *m : modelMeshes)
                    boxes.push_back(m->worldBoundingBox());
                g.buildPartGrid(workAreaOf(modelMeshes), boxes, toWork);
                tools();
            }
            break;
        }
        case 0: {
            int k = 0;
            for (Mesh *m : targets) {
                if (m->kind == MeshKind::Shape)
                    continue;
                Box3 outline;
                // Only this one mesh is outlined. Without an outline there is no boundary to rough
                // within, so the mesh is passed over before its stage starts.
                const std::vector<FlaggedContour> regions = modelOutlines({m}, outline);
                if (regions.empty())
                    continue;
                stage(QStringLiteral("%1/%2").arg(++k).arg(targets.size()), maximum, 1);
                g.loadTriangles(workTriangles({m}, toWork));
                g.boundaryContour = regions.front();
                step(1);
                g.buildPartGridAroundMesh(workAreaOf({m}), m->worldBoundingBox(), toWork);
                tools();
            }
            break;
        }
        default:
            break;
        }
    } catch (const ToolpathArgumentError &e) {
        // This handler stands before the general one because handlers are tried in order; it keeps
        // unusable values apart from other failures in the answer.
        qCWarning(lcPreviewRelief) << "mesh roughing refused its values:" << e.what();
        return toolpath::kInvalidRequest;
    } catch (const std::exception &e) {
        qCWarning(lcPreviewRelief) << "mesh roughing failed:" << e.what();
        return toolpath::kGenerationFailed;
    }
    return toolpath::kGenerationDone;
}

} // namespace preview
