/*
 * Finds the line meshes an outline fallback refers to and turns a chosen line mesh into a closed
 * contour. References are resolved by mesh id first and by graphics entry second, and groups are
 * opened down to their leaves. One set of seen ids spans a whole call, so a mesh reached by
 * several ways is returned once, at its first place.
 */
#include "PCBOutlineContours.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>

#include <cstring>
#include <set>
#include <string>

namespace {

constexpr int kLinesDrawMode = 1;

// The mesh when it is a leaf, else the leaves below it, depth first in child order.
void collectLineLeaves(Mesh *mesh, std::vector<Mesh *> &out)
{
    // A leaf ends the descent, so children below it are not collected. mesh must not be null: the
    // test accepts null, but the loop after it does not.
    if (isPcbLineLeaf(mesh)) {
        out.push_back(mesh);
        return;
    }
    for (Mesh *child : mesh->children)
        if (child)
            collectLineLeaves(child, out);
}

bool appendUnseen(const std::vector<Mesh *> &leaves, std::set<std::string> &seen,
                  std::vector<Mesh *> &out)
{
    bool appended = false;
    for (Mesh *leaf : leaves)
        if (seen.insert(leaf->id).second) {
            out.push_back(leaf);
            appended = true;
        }
    return appended;
}

} // namespace

bool isPcbLineLeaf(const Mesh *mesh)
{
    return mesh && mesh->kind == MeshKind::Shape && mesh->geometry &&
           !mesh->geometry->position.values.empty();
}

std::vector<Mesh *> resolveFallbackOutlineMeshes(const ProjectData &project,
                                                 const PcbOutlineFallback &fallback, Scene *scene)
{
    std::vector<Mesh *> found;
    if (!scene)
        return found;
    std::set<std::string> seen;
    for (const PcbGraphicsReference &reference : fallback.objectReferences) {
        bool appended = false;
        for (const QString &uuid : reference.meshUuids) {
            Mesh *mesh = scene->findMeshRecursive(uuid.toStdString());
            if (!mesh)
                continue;
            std::vector<Mesh *> leaves;
            collectLineLeaves(mesh, leaves);
            // appendUnseen has to stand left of the ||. The other way round, the first success
            // would short-circuit the call and drop the leaves of the remaining ids.
            appended = appendUnseen(leaves, seen, found) || appended;
        }
        // The graphics entry is searched only when the mesh ids brought nothing new; a negative id
        // names no entry.
        if (appended || reference.graphicsId < 0)
            continue;
        for (const auto &[key, item] : project.designItems) {
            if (!item)
                continue;
            for (const Graphics *graphics : item->getGraphicsList()) {
                if (!graphics || graphics->getId() != reference.graphicsId)
                    continue;
                for (const std::string &uuid : graphics->getListMeshesUuids()) {
                    Mesh *mesh = scene->findMeshRecursive(uuid);
                    if (!mesh)
                        continue;
                    std::vector<Mesh *> leaves;
                    collectLineLeaves(mesh, leaves);
                    appendUnseen(leaves, seen, found);
                }
            }
        }
    }
    return found;
}

bool extractSelectedContour(Mesh *mesh, PcbSelectedContour &contour, QString *message)
{
    contour = PcbSelectedContour();
    if (!mesh || !mesh->geometry || mesh->geometry->drawMode != kLinesDrawMode) {
        if (message)
            *message = pcbContourNotLinesText();
        return false;
    }
    // The positions are local to the mesh and the matrix travels beside them, so it must be
    // brought up to date before it is copied below.
    updateWorldMatrixChain(mesh);
    const std::vector<glm::vec3> &positions = mesh->geometry->position.values;
    std::vector<float> xyz;
    xyz.reserve(positions.size() * 3);
    for (const glm::vec3 &p : positions)
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    PcbPlacementMatrix world{};
    std::memcpy(world.data(), &mesh->worldMatrix[0][0], sizeof(float) * 16);
    return pcbClosedContourFromSegments(xyz, world, contour, message);
}
