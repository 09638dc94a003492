#pragma once

#include <QJsonObject>
#include <QString>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// A material within a category (library list entry and the stock's "materialobj").
struct MaterialObject
{
    QString materialId;
    QString materialInfoId; // id of its MaterialInfo
    QString materialSubcategoryName;
    QString lastUpdateDate;
    bool bfenrikofficial = true; // false for the user's own entries

    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
};
