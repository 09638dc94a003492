#pragma once

// What the board pages ask of the work area that shows the board: its scene and project, the
// selection and display of meshes there, the gizmo and the pick mode, the coordinate nodes of
// the board's faces, the tab markers of outline operations, and the reading of a board file or
// model into the scene. The work-area controller is the one there is. GUI thread only.

#include <glm/vec3.hpp>

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class AxisNodeMesh;
class GizmoController;
class Graphics;
class Mesh;
class Paths;
class ProjectManager;
class QColor;
class Scene;
struct SupportTabInfo;

class PcbSceneHost
{
public:
    virtual ~PcbSceneHost() = default;

    virtual Scene *scene() const = 0;
    virtual ProjectManager &project() const = 0;
    virtual GizmoController *gizmo() const = 0;

    virtual void clearSelectionHighlight() = 0;
    virtual void selectMeshesByUuid(std::vector<std::string> uuids) = 0;
    virtual bool selectionExceedsGridXY() const = 0;
    virtual void setGizmoOperation(bool translate, bool rotate, bool scale) = 0;
    virtual void setInteractionMode(int mode) = 0;
    virtual void setMeshDisplayMode(const std::string &uuid, bool visible, int pickMode) = 0;
    virtual void setMeshesDisplayMode(const std::vector<std::string> &uuids, bool visible,
                                      int pickMode) = 0;
    virtual void colorMeshesByUuid(const std::vector<std::string> &uuids, const QColor &colour) = 0;

    virtual AxisNodeMesh *addCoordinateNode(const glm::vec3 &origin, const glm::vec3 &yAxis,
                                            const glm::vec3 &zAxis, const std::string &name) = 0;
    virtual void setCurrentCoordinate(const std::string &name) = 0;
    virtual void removeModelMeshes(const Graphics &entry) = 0;
    virtual void removeOperationMeshes(const Paths *record) = 0;
    virtual Mesh *attachTabMarker(Mesh *path, const glm::vec3 &at, float halfSize) = 0;
    virtual void setTabMarkersVisible(const std::vector<SupportTabInfo> &tabs, bool visible) = 0;

    virtual void importModel(const QString &path) = 0;
    virtual bool importBoardFile(const QString &path, QString *reason = nullptr,
                                 QStringList *notes = nullptr) = 0;
};
