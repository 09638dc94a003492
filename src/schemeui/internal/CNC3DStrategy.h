#pragma once

#include "../CNC3DSchemeServices.h"
#include "../SchemeStrategy.h"

class Contour3DPath;
class Paths;
struct Pocket3DScheme;

// 3D CNC (feature machining) projects: thread and drilling steps when the
// models have holes, pocket roughing and finishing, and a contour step.
class CNC3DStrategy : public SchemeStrategy
{
public:
    using SchemeStrategy::SchemeStrategy;
    void restoreSchemeSteps(ISchemeContext *context) override;
    void applyScheme(ISchemeContext *context, QList<QString> modelFiles) override;
    QList<Paths *> buildPaths(ISchemeContext *context) override;
    int schemeType() const override { return Scheme3DCNC; }

private:
    std::unique_ptr<Paths> buildRoughPocket(const Pocket3DScheme &entry, const QString &name,
                                            const FaceSelectionMap &faces);
    std::unique_ptr<Paths> buildLargeHoleContour(const Pocket3DScheme &entry, const QString &name);
    std::unique_ptr<Paths> buildTopClearanceContour(const TopClearanceRegion &region,
                                                    const QString &name);
    // A contour that mills the chosen holes (thread pilot, drill milling).
    std::unique_ptr<Paths> buildHoleMillingContour(const BaseScheme &entry,
                                                   const FaceSelectionMap &faces,
                                                   const QString &toolId, const QString &text);
};

// Ids of the meshes of the project's shown 3D models, without repeats.
std::vector<std::string> collectShownModelMeshIds(const ProjectData &project);
// Refreshes the 3D thread and drilling lists against the shown models; false
// (both lists emptied) when the models have no holes.
bool refreshHoleSchemeLists(ProjectData &project);
SchemeStepConfig makeCnc3dStepConfig(int pathType, bool variant);
QList<SchemeStepConfig> cnc3dStepConfigs(bool holes);
// Appends the faces of `source` to `target`, sorted and without repeats.
void mergeFaceMaps(FaceSelectionMap &target, const FaceSelectionMap &source);
// Sets the record's face map and the mesh ids it names; with countHoles the
// object count becomes the number of recognised holes (when any).
void applyFaceSelection(Paths *path, const FaceSelectionMap &faces, bool countHoles);
