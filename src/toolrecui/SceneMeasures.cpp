#include "SceneMeasures.h"

#include <geometry/Box3.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <render/scene/VerticalWalls.h>
#include <workarea/DesignAreaController.h>

namespace {

// The work area's scene is the one the 3D view draws; without a view it is still there.
Scene *sceneOr(Scene *given)
{
    return given ? given : DesignAreaController::instance()->scene();
}

Mesh *meshOf(Scene *scene, const QByteArray &id)
{
    const std::string name = id.toStdString();
    Mesh *m = scene->findMesh(name);
    return m ? m : scene->findMeshRecursive(name);
}

} // namespace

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
    const DesignAreaController::BottomDepth bottom =
        DesignAreaController::instance()->commonBottomDepth(uuids);
    if (bottom.state != DesignAreaController::BottomDepth::Common || !(bottom.depth > 0.0))
        return false;
    depth = bottom.depth;
    return true;
}

bool SceneSelection::verticalFaceHeight(const QMap<QByteArray, QList<std::int32_t>> &faces,
                                        const QList<QByteArray> &meshIds, bool finishing,
                                        double &height) const
{
    // The smallest hole wall that bounds a tool's cutting length, as the scheme items measure.
    constexpr double kSmallestHoleWall = 3.2;
    Scene *scene = sceneOr(m_scene);
    if (!scene)
        return false;
    features::FaceIdSet set;
    for (auto it = faces.cbegin(); it != faces.cend(); ++it)
        if (!it.key().isEmpty() && !it.value().isEmpty())
            set[it.key().toStdString()].assign(it.value().cbegin(), it.value().cend());
    if (finishing) {
        features::FaceIdSet chosen = collectSceneFaceIds(scene);
        if (!chosen.empty())
            set = std::move(chosen);
    }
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

std::vector<MeasuredHole> SceneHoleSource::holes(const QList<QByteArray> &meshIds) const
{
    std::vector<MeasuredHole> out;
    Scene *scene = sceneOr(m_scene);
    if (!scene)
        return out;
    for (const QByteArray &id : meshIds) {
        Mesh *m = meshOf(scene, id);
        if (!m || !ensureFaceRecords(m, scene) || !updateMeshUcsFaces(m, scene))
            continue;
        const std::vector<MeasuredHole> found =
            HoleFeatureAnalysis::holesOfRecords(QString::fromStdString(m->id), m->ucsFaceRecords);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}
