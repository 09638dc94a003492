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

// 2D contour (type 1): cuts along the chosen 2D vectors, with optional
// holding tabs (automatic settings in `tab`, placed tabs in the tab list).
// Lengths in mm.
class Contour2DPath : public Paths
{
public:
    Contour2DPath();
    explicit Contour2DPath(ToBeRead);
    Contour2DPath(const Contour2DPath &other) = default;
    Contour2DPath &operator=(const Contour2DPath &) = delete;
    ~Contour2DPath() override = default;

    QJsonObject toJson() const override;
    void writeJson(RecordJson::ObjectWriter &out) const override;
    // Missing keys read as 0, 0.0, false or empty (so no "groupid" gives 0,
    // not -1). The mesh id and tab lists are replaced, never appended to.
    void fromJson(const QJsonObject &obj) override;
    void fromJson(const RecordJson::Object &obj) override;
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
    void hook() override {}
    std::unique_ptr<Paths> duplicate() const override
    {
        return std::make_unique<Contour2DPath>(*this);
    }

    // 0 outside the contour, 1 inside, 2 on the vector.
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
    // Automatic tab settings.
    PathTabs getTabs() const { return tab; }
    void setTabs(const PathTabs &value) { tab = value; }
    // Meshes that carry support tabs.
    QList<std::string> getSupportMeshesUuid() const { return supportmeshesuuid; }
    void setSupportMeshesUuid(const QList<std::string> &value) { supportmeshesuuid = value; }
    // -1 for no group.
    int getGroupId() const { return groupid; }
    void setGroupId(int value) { groupid = value; }
    // Start at the start point of the safe position.
    bool getEnableStartPosition() const { return enablestartposition; }
    void setEnableStartPosition(bool value) { enablestartposition = value; }
    std::vector<SupportTabInfo> getSupportTabList() const { return support_tab_list; }
    void setSupportTabList(const std::vector<SupportTabInfo> &value) { support_tab_list = value; }

    // Spare tab element for the work area; copied with the record, not stored.
    SupportTabInfo tabScratch;
    // Enter each layer along a helix / leave it along a helical retract.
    bool useHelix = false;
    double helixStartOffset = 0.0;
    bool useHelixRetract = false;
    double retractLayerDepth = 2.0; // depth per layer of the helical retract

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
