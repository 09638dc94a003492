#pragma once

#include "../Paths.h"
#include "PathRamping.h"
#include "PathTabs.h"
#include "SupportTabInfo.h"

#include <QJsonObject>
#include <QList>

#include <memory>
#include <string>
#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// 3D contour (type 8): cuts along contours taken from the chosen models or
// faces and can also clear the material inside them. Holding tabs as in the
// 2D contour. Lengths in mm, angles in degrees.
class Contour3DPath : public Paths
{
public:
    Contour3DPath();
    explicit Contour3DPath(ToBeRead);
    // Copies the parameters; the dialog's applied flag and the working scene
    // name lists start empty in the copy.
    Contour3DPath(const Contour3DPath &other);
    Contour3DPath &operator=(const Contour3DPath &) = delete;
    ~Contour3DPath() override = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // Missing keys read as 0, 0.0, false or empty (so no "groupid" gives 0,
    // not -1). The small-hole flag falls back to the older key
    // "fineHoleInnerContourOnly". Lists are replaced, never appended to.
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    void hook() override {}
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::make_unique<Contour3DPath>(*this);
    }

    double getEndOffset() const { return endOffset; }
    void setEndOffset(double value) { endOffset = value; }
    // Inside clearing: 0 offset passes, 1 parallel passes.
    int getPocketStrategy() const { return pocketStrategy; }
    void setPocketStrategy(int value) { pocketStrategy = value; }
    // Parallel: 0 front to back, 1 back to front; offset: 2 inside out, 3 outside in.
    int getDirection() const { return direction; }
    void setDirection(int value) { direction = value; }
    double getParallelAngle() const { return parallelAngle; }
    void setParallelAngle(double value) { parallelAngle = value; }
    // 0 outside the contour, 1 inside, 2 on the vector.
    int getContourPosition() const { return contourPosition; }
    void setContourPosition(int value) { contourPosition = value; }
    double getPositionOffset() const { return position_offset; }
    void setPositionOffset(double value) { position_offset = value; }
    // 0 conventional, 1 climb.
    int getWorkDirection() const { return workDirection; }
    void setWorkDirection(int value) { workDirection = value; }
    // 0 automatic, 1 order of selection, 2 inside out, 3 outside in.
    int getPathOrder() const { return pathOrder; }
    void setPathOrder(int value) { pathOrder = value; }
    PathRamping getRamping() const { return ramping; }
    void setRamping(const PathRamping &value) { ramping = value; }
    // Automatic tab settings.
    PathTabs getTabs() const { return tab; }
    void setTabs(const PathTabs &value) { tab = value; }
    // Meshes that carry support tabs.
    QList<std::string> getSupportMeshesUuid() const { return supportmeshesuuid; }
    void setSupportMeshesUuid(const QList<std::string> &value) { supportmeshesuuid = value; }
    // -1 for no group.
    int getGroupId() const { return groupid; }
    void setGroupId(int value) { groupid = value; }
    // 0 whole bodies chosen, 1 faces chosen; not stored.
    int getChooseType() const { return chooseType; }
    void setChooseType(int value) { chooseType = value; }
    int getModelObjCount() const { return nModelObjCount; }
    void setModelObjCount(int value) { nModelObjCount = value; }
    // Contour meshes generated from the choice.
    std::vector<std::string> getContourMeshIds() const { return lstContourMeshID; }
    void setContourMeshIds(const std::vector<std::string> &value) { lstContourMeshID = value; }
    // Meshes of the chosen objects.
    std::vector<std::string> getModelMeshIds() const { return lstModelMeshID; }
    void setModelMeshIds(const std::vector<std::string> &value) { lstModelMeshID = value; }
    std::vector<SupportTabInfo> getSupportTabList() const { return support_tab_list; }
    void setSupportTabList(const std::vector<SupportTabInfo> &value) { support_tab_list = value; }

    // Also clear the material inside the contour.
    bool isShowStrategy2 = false;
    // Start at the start point of the safe position.
    bool bEnableStartPosition = false;
    // Set by the operation dialog after a successful apply, cleared when it
    // closes; not stored and not copied.
    bool appliedFromDialog = false;
    // Whole bodies (true) rather than faces (false) were chosen.
    bool selectModel = true;
    // Spare tab element for the work area; copied with the record, not stored.
    SupportTabInfo tabScratch;
    // Working lists of scene mesh names; not stored and not copied.
    std::vector<std::string> sceneNamesA;
    std::vector<std::string> sceneNamesB;
    bool keepModelOpaque = false; // keep the model opaque while the operation is shown
    bool outerContourOnly = false;
    bool innerContourOnly = false;
    bool smallHoleInnerContourOnly = false;
    // Enter each layer along a helix / leave it along a helical retract.
    bool useHelix = false;
    double helixStartOffset = 0.0;
    bool useHelixRetract = false;
    double retractLayerDepth = 2.0; // depth per layer of the helical retract

protected:
    // A clone keeps the applied flag and the working name lists too.
    void completeClone(const Paths &source) override;

private:
    friend struct RecordFields; // the stored members are listed in its field table

    double endOffset = 0.0;
    int pocketStrategy = 0;
    int direction = 0;
    double parallelAngle = 0.0;
    int contourPosition = 0;
    double position_offset = 0.0;
    int workDirection = 0;
    int pathOrder = 0;
    PathRamping ramping;
    PathTabs tab;
    QList<std::string> supportmeshesuuid;
    int groupid = -1;
    int chooseType = 0;
    int nModelObjCount = 0;
    std::vector<std::string> lstContourMeshID;
    std::vector<std::string> lstModelMeshID;
    std::vector<SupportTabInfo> support_tab_list;
};
