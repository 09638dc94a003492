#pragma once

#include "BaseScheme.h"

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Scheme record of laser image work (operation type 3); lstTools stays empty.
struct LaserImageScheme : BaseScheme
{
    double speed = 0.0;
    double power = 0.0;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
};
