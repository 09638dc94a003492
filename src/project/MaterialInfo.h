#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// A material category (library list entry and the stock's "material").
struct MaterialInfo
{
    QString id;
    QString name;
    QByteArray materialPic; // not written to JSON
    int metalDuty = 0;
    QString lastUpdateDate;

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
};
