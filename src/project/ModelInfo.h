#pragma once

#include <QJsonObject>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// Size of the imported model and the depth the machining must reach, in mm;
// "stModelInfo". Single precision, widened to double in JSON.
struct ModelInfo
{
    float modelLength = 0.0f;
    float modelWidth = 0.0f;
    float modelHeight = 0.0f;
    float requiredCutDepth = 0.0f;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
};
