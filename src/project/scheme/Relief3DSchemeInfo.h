#pragma once

#include "BaseScheme.h"

#include <QJsonObject>

#include <vector>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Machining scheme of a 3D relief project; the records carry only the common part.
struct Relief3DSchemeInfo
{
    std::vector<BaseScheme> lstRoughScheme;   // relief roughing (operation type 6)
    std::vector<BaseScheme> lstFineScheme;    // relief finishing (operation type 6)
    std::vector<BaseScheme> lstContourScheme; // 3D contour (operation type 8)

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Every list is replaced; a missing key leaves it empty.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
};
