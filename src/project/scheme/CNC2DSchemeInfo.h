#pragma once

#include "Chamfer2DScheme.h"
#include "Contour2DScheme.h"
#include "Drill2DScheme.h"
#include "Pocket2DScheme.h"
#include "Thread2DScheme.h"

#include <QJsonObject>

#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Machining scheme of a 2D milling project: one list of records per operation
// type, each in the order of the scheme items.
struct CNC2DSchemeInfo
{
    std::vector<Pocket2DScheme> lstPocket2DScheme;
    std::vector<Thread2DScheme> lstThread2DScheme;
    std::vector<Drill2DScheme> lstDrill2DScheme;
    std::vector<Contour2DScheme> lstContour2DScheme;
    std::vector<Chamfer2DScheme> lstChamfer2DScheme;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Every list is replaced; a missing key leaves it empty.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
};
