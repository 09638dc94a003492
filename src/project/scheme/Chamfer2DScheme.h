#pragma once

#include "BaseScheme.h"

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Scheme record of a 2D chamfer (operation type 13).
struct Chamfer2DScheme : BaseScheme
{
    double startDepth = 0.0;
    double endDepth = 0.0;
    int contourPosition = 0; // 0 outside, 1 inside
    Tool toolSelected;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
};
