/*
 * Answers the recommendation's geometric questions from the scene: bounding box, cut depth, wall
 * height and holes of the selected objects or faces. The queries fall back to the work area's
 * scene when none was given and find meshes by id. Depth and wall measures work on faces when
 * there are some and on whole objects otherwise. The bool queries return false when nothing could
 * be measured and leave the output arguments untouched, so callers must check the result before
 * using them.
 */
#include "SceneMeasures.h"

#include <geometry/Box3.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <render/scene/VerticalWalls.h>
#include <workarea/DesignAreaController.h>

#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The work area's scene is the one the 3D view draws; without a view it is still there.
Scene *sceneOr(Scene *given)
{
    return given ? given : DesignAreaController::instance()->scene();
}

// Tries the direct lookup first and the recursive one only if that finds nothing. Null means that
// neither knows the id.
Mesh *meshOf(Scene *scene, const QByteArray &id)
{
    const std::string name = id.toStdString();
    Mesh *m = scene->findMesh(name);
    return m ? m : scene->findMeshRecursive(name);
}

} // namespace

// Joins the world boxes of the meshes found; ids without a mesh are skipped. Two parts spanning 0
// to 10 and 20 to 30 in X give 0 to 30, the gap included.
bool SceneSelection::meshesBoundingBox(const QList<QByteArray> &ids, double min[3],
                                       double max[3]) const
{
    Scene *scene = sceneOr(m_scene);
    if (!scene)
        return false;
    Box3 box;
    for (const QByteArray &id : ids)
        if (Mesh *m = meshOf(scene, id))
            box.unionWith(m->worldBoundingBox());
    if (box.isEmpty())
        return false;
    for (int k = 0; k < 3; ++k) {
        min[k] = box.min[k];
        max[k] = box.max[k];
    }
    return true;
}

bool SceneSelection::selectionDepth(const QList<QByteArray> &ids, double &depth) const
{
    std::vector<std::string> uuids;
    uuids.reserve(std::size_t(ids.size()));
    for (const QByteArray &id : ids)
        uuids.push_back(id.toStdString());
    const StockFit::BottomDepth bottom =
        DesignAreaController::instance()->stock().commonBottomDepth(uuids);
    // Needs one depth shared by the whole selection. Written as a negated comparison so that NaN
    // is refused along with zero and negative depths.
    if (bottom.state != StockFit::BottomDepth::Common || !(bottom.depth > 0.0))
        return false;
    depth = bottom.depth;
    return true;
}

namespace {

// The chosen faces as the measures take them; for finishing the scene's selected faces first.
features::FaceIdSet chosenFaces(Scene *scene, const QMap<QByteArray, QList<std::int32_t>> &faces,
                                bool finishing)
{
    // Entries with an empty id or no faces are dropped, so an empty set reliably means "no faces
    // chosen" and sends the callers to their whole-object branch.
    features::FaceIdSet set;
    for (auto it = faces.cbegin(); it != faces.cend(); ++it)
        if (!it.key().isEmpty() && !it.value().isEmpty())
            set[it.key().toStdString()].assign(it.value().cbegin(), it.value().cend());
    // For finishing, the scene's selected faces replace the given ones rather than adding to them.
    // If the scene has none selected, the given faces stay in force.
    if (finishing) {
        features::FaceIdSet chosen = collectSceneFaceIds(scene);
        if (!chosen.empty())
            set = std::move(chosen);
    }
    return set;
}

} // namespace

// Measures how far the lowest chosen point lies below the stock top. With no faces it takes the
// depth of the named objects from the stock instead.
bool SceneSelection::reachDepth(const QMap<QByteArray, QList<std::int32_t>> &faces,
                                const QList<QByteArray> &meshIds, bool finishing,
                                double &depth) const
{
    Scene *scene = sceneOr(m_scene);
    if (!scene)
        return false;
    DesignAreaController *controller = DesignAreaController::instance();
    const features::FaceIdSet set = chosenFaces(scene, faces, finishing);
    if (set.empty()) {
        std::vector<std::string> names;
        for (const QByteArray &id : meshIds)
            names.push_back(id.toStdString());
        const std::optional<double> below = controller->stock().depthBelowStockTop(names);
        if (!below || !std::isfinite(*below))
            return false;
        depth = *below;
        return true;
    }
    // Takes world coordinates into the user origin's frame, the one the stock box below is given
    // in. Multiplied on the left of the mesh's world matrix, it applies last: mesh to world, then
    // world to origin.
    const glm::mat4 toOrigin = glm::inverse(controller->userOriginMatrix());
    bool any = false;
    float lowest = 0.0f;
    std::vector<std::vector<glm::vec3>> points;
    std::vector<Box3> boxes;
    for (const auto &[id, ids] : set) {
        Mesh *mesh = meshOf(scene, QByteArray::fromStdString(id));
        if (!mesh)
            continue;
        DesignAreaController::faceVertexSets(mesh, ids, toOrigin * mesh->worldMatrix, points,
                                             boxes);
        for (const Box3 &box : boxes)
            if (!box.isEmpty()) {
                // The first box sets the value outright. Comparing it with the initial 0 would be
                // wrong for faces above the origin: a lowest point at 5 would come out as 0.
                lowest = any ? std::min(lowest, box.min.z) : box.min.z;
                any = true;
            }
    }
    const StockInfo stock = controller->project().stockInfo();
    const Box3 top = controller->stock().stockBoxInOrigin(stock.length, stock.width, stock.height);
    if (!any || top.isEmpty() || !std::isfinite(lowest))
        return false;
    // Both heights are in the origin's frame. A stock top at 0 and a lowest point at -12.5 give a
    // depth of 12.5.
    depth = static_cast<double>(top.max.z - lowest);
    return true;
}

// Chosen faces take precedence and the mesh ids count only when there are none. With neither,
// nothing is measured.
bool SceneSelection::verticalFaceHeight(const QMap<QByteArray, QList<std::int32_t>> &faces,
                                        const QList<QByteArray> &meshIds, bool finishing,
                                        double &height) const
{
    // The smallest hole wall that bounds a tool's cutting length, as the scheme items measure.
    constexpr double kSmallestHoleWall = 3.2;
    Scene *scene = sceneOr(m_scene);
    if (!scene)
        return false;
    const features::FaceIdSet set = chosenFaces(scene, faces, finishing);
    TallestWall tallest;
    if (!set.empty()) {
        tallest = measureTallestWall(scene, set, kSmallestHoleWall);
    } else if (!meshIds.isEmpty()) {
        std::vector<std::string> names;
        for (const QByteArray &id : meshIds)
            names.push_back(id.toStdString());
        tallest = measureTallestObjectWall(scene, names, kSmallestHoleWall);
    }
    if (!tallest.found)
        return false;
    height = tallest.height;
    return true;
}

// Gathers the holes in the order of the ids, without removing duplicates: an id listed twice
// contributes its holes twice.
std::vector<MeasuredHole> SceneHoleSource::holes(const QList<QByteArray> &meshIds) const
{
    std::vector<MeasuredHole> out;
    Scene *scene = sceneOr(m_scene);
    if (!scene)
        return out;
    for (const QByteArray &id : meshIds) {
        Mesh *m = meshOf(scene, id);
        // The order matters: the face records must be in place before they are updated and then
        // read below. A mesh that fails either step is skipped and the others still count.
        if (!m || !ensureFaceRecords(m, scene) || !updateMeshUcsFaces(m, scene))
            continue;
        const std::vector<MeasuredHole> found =
            HoleFeatureAnalysis::holesOfRecords(QString::fromStdString(m->id), m->ucsFaceRecords);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}
