#pragma once

#include "BaseScheme.h"

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Scheme record of a 2D contour (operation type 1).
struct Contour2DScheme : BaseScheme
{
    double startDepth = 0.0;
    double endDepth = 0.0;
    bool enableTab = false;  // leave holding tabs
    bool cutThrough = true;  // also true when a stored record lacks the key
    int contourPosition = 0; // 0 outside, 1 inside, 2 on the vector
    float minCornerRadius = kSchemeNoValue;
    float minLineSpacing = kSchemeNoValue;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
};
