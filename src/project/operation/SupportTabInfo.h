#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <string>
#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// One holding tab on a contour, picked by the user or placed automatically.
// A plain value; lengths in mm, points in work coordinates. Every field is
// one key of the tab's JSON object, named after the field.
struct SupportTabInfo
{
    int shape = 0;            // 0 triangle, 1 rectangle
    int type = 0;             // tab kind; the work area's tab producers leave it 0
    double distancenum = 0.0; // distance value; the work area's tab producers leave it 0
    float length = 0.0f;      // extent along the contour
    float width = 0.0f;       // thickness of the tab
    float positionx = 0.0f;
    float positiony = 0.0f;
    float positionz = 0.0f;
    std::string idmesh;    // scene name of the tab's marker mesh
    std::string mesh_uuid; // model mesh the tab sits on
    // Contour segment that carries the tab.
    float lineseg_startx = 0.0f;
    float lineseg_starty = 0.0f;
    float lineseg_startz = 0.0f;
    float lineseg_endx = 0.0f;
    float lineseg_endy = 0.0f;
    float lineseg_endz = 0.0f;
    // Where the pick met that segment.
    float intersect_pointx = 0.0f;
    float intersect_pointy = 0.0f;
    float intersect_pointz = 0.0f;
    float normalx = 0.0f;
    float normaly = 0.0f;
    float normalz = 0.0f;

    // Every key; floats are widened to double.
    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Replaces every field; missing or mistyped keys read as 0, 0.0 or empty
    // text, an integer key holding a fraction as 0.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
};

// The "support_tab_list" array: one object per tab in list order.
QJsonArray supportTabListToJson(const std::vector<SupportTabInfo> &tabs);
// A new list from such an array; an element that is not an object reads as a
// tab of zeros, a value that is not an array as no tabs.
std::vector<SupportTabInfo> supportTabListFromJson(const QJsonValue &value);
