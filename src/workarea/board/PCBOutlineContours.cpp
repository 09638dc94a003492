/*
 * Finds the line meshes of a board outline and reads closed contours from them. Project references
 * give mesh ids, the scene gives the meshes, and collectLineMeshes reduces each to its line
 * leaves. The contour readers then take a leaf's local points together with its world matrix,
 * which must be brought up to date first because worldOf copies it as it stands. The meshes handed
 * back are the scene's own objects.
 */
#include "internal/PCBOutlineContours.h"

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

// Tells whether anything new was added, not whether there were leaves: a list made up only of ids
// already seen gives false.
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

// The mesh must not be null. The descent stops at the first line mesh on a branch, so children
// below it are not collected.
void collectLineMeshes(Mesh *mesh, std::vector<Mesh *> &out)
{
    if (isPcbLineLeaf(mesh)) {
        out.push_back(mesh);
        return;
    }
    for (Mesh *child : mesh->children)
        if (child)
            collectLineMeshes(child, out);
}

// Draw mode is not looked at here, so a leaf can still be turned down by the readers, which accept
// only kDrawLines.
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
            collectLineMeshes(mesh, leaves);
            // appendUnseen stands on the left so that it runs for each mesh; the other way round,
            // the first success would short-circuit the rest and lose their leaves.
            appended = appendUnseen(leaves, seen, found) || appended;
        }
        // The graphics id is a second way in, tried only when the mesh ids added nothing new; a
        // negative id means there is none to try.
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
                    collectLineMeshes(mesh, leaves);
                    appendUnseen(leaves, seen, found);
                }
            }
        }
    }
    return found;
}

namespace {

// Points in the mesh's own coordinates, x, y, z in a row: a segment of 2 points gives 6 floats.
// The geometry must be present.
std::vector<float> flatPositions(const Mesh &mesh)
{
    const std::vector<glm::vec3> &positions = mesh.geometry->position.values;
    std::vector<float> xyz;
    xyz.reserve(positions.size() * 3);
    for (const glm::vec3 &p : positions)
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    return xyz;
}

PcbPlacementMatrix worldOf(const Mesh &mesh)
{
    PcbPlacementMatrix world{};
    // glm keeps a matrix column by column, so the translation lands at indexes 12 to 14, and
    // height is read with indexes 2, 6, 10 and 14.
    std::memcpy(world.data(), &mesh.worldMatrix[0][0], sizeof(float) * 16);
    return world;
}

} // namespace

bool lineMeshWorldSegments(Mesh *mesh, std::vector<float> &xyz, PcbPlacementMatrix &world)
{
    if (!mesh || !mesh->geometry || mesh->geometry->drawMode != kDrawLines)
        return false;
    // Without this the copied matrix could predate a move of the mesh or of a parent. On the false
    // return above, xyz and world are left untouched.
    updateWorldMatrixChain(mesh);
    xyz = flatPositions(*mesh);
    world = worldOf(*mesh);
    return true;
}

std::vector<PcbOutlineContour> extractClosedContours(Mesh *mesh)
{
    if (!mesh || !mesh->geometry || mesh->geometry->drawMode != kDrawLines)
        return {};
    updateWorldMatrixChain(mesh);
    return pcbClosedContours(flatPositions(*mesh), worldOf(*mesh));
}

PcbOutlineDetection detectOutlineContours(const ProjectData &project, int side,
                                          const QString &sourceId, Scene *scene)
{
    const PcbSource *source = project.pcbProject.findSource(sourceId);
    // An unknown source, or one not ready for machining, gives an empty detection rather than an
    // error.
    if (!scene || !source || !source->isReadyForMachining())
        return {};
    std::vector<PcbNamedContour> named;
    std::set<std::string> seen;
    // One walk of the scene for all of the layer's meshes: a layer holds thousands.
    std::vector<std::string> uuids;
    for (const Graphics *graphics : source->referencesForSide(project, side))
        if (graphics)
            for (const std::string &uuid : graphics->getListMeshesUuids())
                uuids.push_back(uuid);
    const std::vector<Mesh *> meshes = scene->findMeshesRecursive(uuids);
    for (Mesh *mesh : meshes) {
        std::vector<Mesh *> lines;
        if (mesh)
            collectLineMeshes(mesh, lines);
        for (Mesh *line : lines) {
            // Nested or repeated references can reach the same line twice, and its contour would
            // then be named twice.
            if (!seen.insert(line->id).second)
                continue;
            // Both lines of a double line in one mesh are no pair the user can pick apart.
            std::vector<PcbOutlineContour> contours = extractClosedContours(line);
            // This also drops lines that give no closed contour.
            if (contours.size() == 1)
                named.push_back({std::move(contours.front()), QString::fromStdString(line->id)});
        }
    }
    return pcbDetectOutline(std::move(named));
}

bool extractSelectedContour(Mesh *mesh, PcbSelectedContour &contour, QString *message)
{
    // Reset before the checks, so a mesh that is not made of lines leaves no earlier contour
    // behind. The message is optional and may be null.
    contour = PcbSelectedContour();
    if (!mesh || !mesh->geometry || mesh->geometry->drawMode != kDrawLines) {
        if (message)
            *message = pcbContourNotLinesText();
        return false;
    }
    updateWorldMatrixChain(mesh);
    return pcbClosedContourFromSegments(flatPositions(*mesh), worldOf(*mesh), contour, message);
}
