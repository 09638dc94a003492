#pragma once

#include <geometry/Box3.h>

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class BasePathWgt;
class DesignAreaController;
class PathDepth;
class Paths;
class ProjectManager;
class QWidget;

// What the design page checks of an operation before its job runs: the objects its type
// needs, its depths and tools, and the depths it takes from its chosen faces. It reads the
// record, the project and the controller's scene; the user learns why through `tell`, and
// the 3D relief's boundary question is asked over `dialogParent`. GUI thread only.
class GenerationChecks
{
    // Its texts were the page's and keep the page's translations.
    Q_DECLARE_TR_FUNCTIONS(CutterPathDesignArea)

public:
    using Tell = std::function<void(const QString &title, const QString &text)>;

    // The answer of a check that refused, once the user was told why (or chose Cancel).
    static constexpr std::int32_t kRefused = -1;

    GenerationChecks(ProjectManager &project, DesignAreaController &controller,
                     QWidget *dialogParent, Tell tell);

    // The depths the chosen faces of solid models give, in the work-origin frame (positive
    // downwards). Faces within 0.001 mm of each other share a depth; faces at different
    // depths give Mixed and change nothing, as does an empty list.
    enum class FaceDepthOutcome { NoFaces, Found, Mixed };
    // The faces' common bottom, negated.
    static FaceDepthOutcome commonFaceBottomDepth(const std::vector<Box3> &boxes, double &depth);
    // Start from the faces' tops, end from their bottoms; both or neither.
    static FaceDepthOutcome applyThreadFaceDepths(const std::vector<Box3> &boxes, PathDepth &depth);
    // Start from the faces' bottoms; with alreadyChamfer also the end as the faces' height.
    static FaceDepthOutcome applyChamferFaceDepths(const std::vector<Box3> &boxes, PathDepth &depth,
                                                   bool alreadyChamfer);

    // The checks of the record's type: 0 or kRefused. A 3D relief whose boundary changed
    // shows it again in sender, when given.
    std::int32_t checkBeforeGeneration(Paths &record, BasePathWgt *sender);
    // Depths of 3D drilling, thread and chamfer from their faces, of a 3D contour from its
    // objects: 0 or kRefused (objects at different depths).
    std::int32_t prepareFaceDepths(Paths &record);
    // The tools the user picked for the record, once its depths are known, within their
    // ToolReach: 0, or kRefused once the user has been told the figures.
    std::int32_t checkToolReach(const Paths &record);

private:
    bool selectionIsVectorOnly(const Paths &record) const;
    std::vector<Box3> selectedFaceBoxes(const Paths &record) const;

    ProjectManager &m_project;
    DesignAreaController &m_controller;
    QWidget *m_dialogParent;
    Tell m_tell;
};
