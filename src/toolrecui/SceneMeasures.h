#pragma once

// The recommendation's view of the application's scene: the world boxes of selected meshes,
// the tallest wall of a selection and the holes feature recognition found on them. GUI thread.

#include <toolrec/HoleFeatureAnalysis.h>
#include <toolrec/RecommendationServices.h>

class Scene;

class SceneSelection final : public RecommendationSelection
{
public:
    // Null: the work area's scene at each call.
    explicit SceneSelection(Scene *scene = nullptr) : m_scene(scene) {}
    bool meshesBoundingBox(const QList<QByteArray> &ids, double min[3],
                           double max[3]) const override;
    // The work-area controller's common bottom depth (mm) of the meshes below the work frame's
    // zero, in the work area's scene whatever scene was given; false when none is found, they
    // lie at different depths or it is not above 0.
    bool selectionDepth(const QList<QByteArray> &ids, double &depth) const override;
    // How far below the stock's top the lowest point of the chosen faces (for finishing, the
    // scene's selected faces when there are any) lies, else the meshes' lowest point.
    bool reachDepth(const QMap<QByteArray, QList<std::int32_t>> &faces,
                    const QList<QByteArray> &meshIds, bool finishing, double &depth) const override;
    // The tallest vertical wall of the chosen faces (for finishing, the scene's selected faces
    // when there are any), else of the meshes; hole walls under 3.2 mm take no part.
    bool verticalFaceHeight(const QMap<QByteArray, QList<std::int32_t>> &faces,
                            const QList<QByteArray> &meshIds, bool finishing,
                            double &height) const override;

private:
    Scene *m_scene;
};

class SceneHoleSource final : public HoleSource
{
public:
    explicit SceneHoleSource(Scene *scene = nullptr) : m_scene(scene) {}
    // Hole groups of the meshes' face records in the user coordinate system.
    std::vector<MeasuredHole> holes(const QList<QByteArray> &meshIds) const override;

private:
    Scene *m_scene;
};
