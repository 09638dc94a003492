#pragma once

// The board outline state of the open board against the work-area scene: the services the
// outline commands ask of it, the canvas selection as outline references, the selection
// count the outline card enables its button by, and picking held to the outline source while
// an outline is chosen. GUI thread only.

#include <pcb/PcbOutlineState.h>

#include <vector>

class Mesh;
class ProjectData;
class ProjectManager;
class Scene;

// The services on `project`, which they mark modified.
class PcbSceneOutlineServices : public PcbOutlineServices
{
public:
    PcbSceneOutlineServices(ProjectManager &project, Scene *scene);
    PcbOutlineDetection detect(int side, const QString &sourceId) override;
    PcbOutlineBuildResult generate(const PcbOutlineFallback &fallback, int side) override;
    PcbOutlineBuildResult buildCenterline(const PcbOutlineFallback &fallback, int side) override;
    void discardGenerated(const PcbOutlineFallback &fallback) override;
    bool generatedObjectExists(int side) override;
    void removeGeneratedObjects(int side) override;
    QList<int> graphicsIdsForSide(const PcbSource &source, int side) override;
    PcbOutlineDatum findOutline(const QList<PcbSource> &sources) override;
    void markModified() override;

private:
    ProjectManager &m_project;
    Scene *m_scene;
};

// The selected meshes that lie in (or hold) the source's layer entries on the side, one
// reference per entry.
QList<PcbGraphicsReference> selectedOutlineReferences(const ProjectData &project,
                                                      const std::vector<Mesh *> &selection,
                                                      int side, const QString &sourceId,
                                                      Scene *scene);
// The scene's selection as the side's outline.
bool useSelectionAsOutline(ProjectManager &project, int side, QString *message, Scene *scene);
// How many selected objects belong to the side's outline source; 0 where none may be picked.
int countSelectedOutlineContours(ProjectManager &project, int side, Scene *scene);

// Every other source's meshes unpickable while the side's outline is picked from its source;
// their flags saved first, and put back by the restore.
void restrictPickingToOutlineSource(ProjectManager &project, Scene *scene, int side);
void restoreOutlinePickability(Scene *scene);
