#pragma once

#include <QJsonObject>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// What is done automatically to an imported model; "stModelAutoProcess".
struct ModelAutoProcess
{
    bool bAutoScale = false;
    bool bAutoRotate = true;
    bool bAutoAlign = true;
    bool bAutoAlign2D = true;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
};
