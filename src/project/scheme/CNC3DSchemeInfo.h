#pragma once

#include "Chamfer3DScheme.h"
#include "Contour3DScheme.h"
#include "Drill3DScheme.h"
#include "Pocket3DScheme.h"
#include "Thread3DScheme.h"

#include <QJsonObject>

#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Machining scheme of a 3D milling project: one list of records per operation
// type (3D pockets split into roughing and finishing), in scheme-item order.
struct CNC3DSchemeInfo
{
    std::vector<Pocket3DScheme> lstRoughPocket3DScheme;
    std::vector<Pocket3DScheme> lstFinePocket3DScheme;
    std::vector<Thread3DScheme> lstThread3DScheme;
    std::vector<Drill3DScheme> lstDrill3DScheme;
    std::vector<Contour3DScheme> lstContour3DScheme;
    std::vector<Chamfer3DScheme> lstChamfer3DScheme;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Every list is replaced; a missing key leaves it empty.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
};
