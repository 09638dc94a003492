#pragma once

#include <QJsonObject>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Automatic holding-tab settings of contour and tangential cuts ("tab"), lengths in mm.
class PathTabs
{
public:
    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Missing or mistyped keys read as 0, 0.0 or false.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);

    int getSupportTabs() const { return supportTabs; }
    void setSupportTabs(int value) { supportTabs = value; }
    int getTabsShape() const { return tabsShape; }
    void setTabsShape(int value) { tabsShape = value; }
    int getTabsLayout() const { return tabsLayout; }
    void setTabsLayout(int value) { tabsLayout = value; }
    double getTabsDistance() const { return tabsDistance; }
    void setTabsDistance(double value) { tabsDistance = value; }
    double getTabsWidth() const { return tabsWidth; }
    void setTabsWidth(double value) { tabsWidth = value; }
    double getTabsHeight() const { return tabsHeight; }
    void setTabsHeight(double value) { tabsHeight = value; }

    // Read as a number and truncated toward zero.
    int tabsAutoNums = 0;

private:
    friend struct RecordFields; // the stored members are listed in its field table

    int supportTabs = 0;
    int tabsShape = 0;
    int tabsLayout = 0;
    double tabsDistance = 0.0;
    double tabsWidth = 0.0;
    double tabsHeight = 0.0;
};

// Contour tab settings: off, or on with the sizes for the material. The
// fields left open start from `base` (the record's default file).
PathTabs makeContourTabs(bool tabsOn, bool metal, const PathTabs &base);
