#pragma once

#include "../Tool.h"

#include <QJsonObject>
#include <QList>

#include <string>
#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Machining scheme of a four-axis relief project: one record, edited by the
// four-axis relief form. Both flags start true but read as false when a
// stored record lacks them. Lengths in mm.
struct Relief4DSchemeInfo
{
    bool bEnableTailstock = true;
    bool bAutoTab = true;
    int nSelectObjCount = 0;
    double dDiameter1 = 0.0;                  // cone frustum: first diameter
    double dDiameter2 = 0.0;                  // cone frustum: second diameter
    double dLength = 0.0;                     // cone frustum: length
    std::vector<std::string> lstSelectMashID; // chosen meshes (UTF-8), kept as stored
    QList<Tool> lstRoughTools;
    QList<Tool> lstFineTools;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Replaces every field; the lists are emptied first.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
};
