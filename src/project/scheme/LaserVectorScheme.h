#pragma once

#include "BaseScheme.h"

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Scheme record of laser vector work (operation type 4); lstTools stays empty.
struct LaserVectorScheme : BaseScheme
{
    double speed = 0.0;
    double power = 0.0;
    bool autoSelectObj = false; // automatically select the same objects
    int laserMode = 0;          // 0 line, 1 fill

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);
};
