#pragma once

#include "PathRamping.h"
#include "PathTabs.h"
#include "SupportTabInfo.h"
#include "../Paths.h"

#include <QJsonObject>
#include <QList>

#include <memory>
#include <string>
#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Parameters of a tangential (drag-knife) cut (type 17). It holds what a 2D
// contour holds, as a class of its own so the operation has its own type code,
// default file, dialog and G-code writer. Lengths in mm.
class TangentialCutPath : public Paths
{
public:
    TangentialCutPath();
    explicit TangentialCutPath(ToBeRead);
    // Parameters, tabs and the scratch tab are copied; generation results are not.
    TangentialCutPath(const TangentialCutPath &other) = default;
    TangentialCutPath &operator=(const TangentialCutPath &) = delete;
    ~TangentialCutPath() override = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // Missing scalar keys read as 0, 0.0 or false (so "groupid" reads as 0, not
    // -1). The mesh ids and the support tabs are replaced by the object's.
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    void hook() override {}
    std::unique_ptr<Paths> duplicate() const override;

    // 0 outside, 1 inside, 2 on the vector.
    int getContourPosition() const { return contourPosition; }
    void setContourPosition(int value) { contourPosition = value; }
    double getOffset() const { return offset; }
    void setOffset(double value) { offset = value; }
    // 0 conventional, 1 climb.
    int getWorkDirection() const { return workDirection; }
    void setWorkDirection(int value) { workDirection = value; }
    // 0 automatic, 1 order of selection, 2 inside out, 3 outside in.
    int getPathOrder() const { return pathOrder; }
    void setPathOrder(int value) { pathOrder = value; }
    PathRamping getRamping() const { return ramping; }
    void setRamping(const PathRamping &value) { ramping = value; }
    PathTabs getTabs() const { return tab; }
    void setTabs(const PathTabs &value) { tab = value; }
    // Meshes that carry support tabs.
    QList<std::string> getSupportMeshesUuid() const { return supportmeshesuuid; }
    void setSupportMeshesUuid(const QList<std::string> &value) { supportmeshesuuid = value; }
    int getGroupId() const { return groupid; }
    void setGroupId(int value) { groupid = value; }
    bool getEnableStartPosition() const { return enablestartposition; }
    void setEnableStartPosition(bool value) { enablestartposition = value; }
    std::vector<SupportTabInfo> getSupportTabList() const { return support_tab_list; }
    void setSupportTabList(const std::vector<SupportTabInfo> &value) { support_tab_list = value; }

    // Spare tab carried with the record; never stored.
    SupportTabInfo tabScratch;
    // Enter each layer along a helix starting helixStartOffset from the path.
    bool useHelix = false;
    double helixStartOffset = 0.0;
    // Leave each layer along a helical retract, retractLayerDepth per turn.
    bool useHelixRetract = false;
    double retractLayerDepth = 2.0;

private:
    friend struct RecordFields; // the stored members are listed in its field table

    int contourPosition = 0;
    double offset = 0.0;
    int workDirection = 0;
    int pathOrder = 0;
    PathRamping ramping;
    PathTabs tab;
    QList<std::string> supportmeshesuuid;
    int groupid = -1;
    bool enablestartposition = false;
    std::vector<SupportTabInfo> support_tab_list;
};
