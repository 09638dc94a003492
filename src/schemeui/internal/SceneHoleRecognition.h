#pragma once

// The whole hole recognition of the scene's models for the pocket's hole analysis: circular
// holes with their axes and rims, blind pockets found from floor faces, the outlines of each
// model's projected top-view contour and the holes the project's 3D thread and drill
// operations take. GUI thread.

#include <project/FaceSelection.h>
#include <toolrec/HoleFeatureAnalysis.h>

#include <glm/vec2.hpp>

#include <vector>

class ProjectData;
class Scene;

namespace schemeui_internal {

// The rim of a through hole seen from above: its wall points ordered round their centre,
// points closer than 1e-6 to the previous one dropped. Empty for fewer than three points.
OutlinePoints holeRimOutline(const std::vector<glm::dvec2> &wallPoints);

// The hole groups whose walls share a face with the faces chosen for the mesh.
std::vector<std::int32_t> claimedHoleGroups(const std::vector<MeasuredHole> &holes,
                                            const std::vector<int> &chosenFaces);

// The faces the project's 3D thread and then 3D drill operations choose, by mesh.
FaceSelectionMap claimedOperationFaces(const ProjectData &project);

class SceneHoleRecognitionSource final : public HoleSource
{
public:
    // project: whose 3D thread and drill operations claim holes; outlives the source.
    SceneHoleRecognitionSource(Scene *scene, const ProjectData &project)
        : m_scene(scene), m_project(project)
    {
    }
    std::vector<MeasuredHole> holes(const QList<QByteArray> &meshIds) const override;
    bool recognise(const QList<QByteArray> &meshIds, HoleRecognition &out) const override;

private:
    Scene *m_scene;
    const ProjectData &m_project;
};

} // namespace schemeui_internal
