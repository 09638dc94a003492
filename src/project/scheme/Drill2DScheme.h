#pragma once

#include "BaseScheme.h"

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Scheme record of 2D drilling (operation type 2).
struct Drill2DScheme : BaseScheme
{
    int machiningModel = 0;    // 0 drilled, 1 milled
    double tipDepth = 3.0;     // cutting-edge depth
    bool sameDiameter = false; // object chooser's same-diameter option
    double minDiameter = 0.0;  // smallest hole diameter of the chosen objects
    Tool toolSelected;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
};
