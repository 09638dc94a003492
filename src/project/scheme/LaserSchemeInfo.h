#pragma once

#include "LaserImageScheme.h"
#include "LaserVectorScheme.h"

#include <QJsonObject>

#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Machining scheme of a laser project: one list of records per operation type.
struct LaserSchemeInfo
{
    std::vector<LaserVectorScheme> lstLaserVectorScheme;
    std::vector<LaserImageScheme> lstLaserImageScheme;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Every list is replaced; a missing key leaves it empty.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
};
